// Map sources in XML (see MapSource.h).

#include "tools/gamecontent/MapSource.h"

#include <cstdio>
#include <map>
#include <set>

#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

using Problem = SourceProblem;

// Opens the file for reading only to learn whether it can be opened, then closes it at once; a
// file that exists but cannot be opened counts as missing.
bool FileExists(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}

// Holds the state of one map read: the path and definitions folder for messages and definition
// checks, the problem that takes the first fault, the legend, the campaign that names instance
// files, and the caller's location list. Its reference members bind to Read's arguments and to the
// MapSourceReader's own vector, so a Reader lives only inside that call.
struct Reader {
    const std::string& path;
    const std::string& definitionsFolder;
    Problem& problem;
    // Maps each legend code character to its cell; ReadLegend fills it before any room, and
    // ReadLayer looks up every code of every row in it.
    std::map<char, MapFileCell> legend;
    // Set by Read from the root's Campaign before any room is read, since InstanceSource builds
    // every instance file name from it.
    std::string campaign;
    // The MapSourceReader's list, appended to by ReadLocation in source order.
    std::vector<MapLocationSource>& locations;

    // Records the message against the element's source line and returns what problem.Set gives;
    // every caller returns that value at once, so the first fault ends the whole read.
    bool Fail(const XmlElement& element, const std::string& message) { return problem.Set(path, element.line, message); }

    // Unlike OptionalInt, an absent attribute is a fault here, reported with the element and
    // attribute names, e.g. "<Room> needs X".
    bool RequiredInt(const XmlElement& element, const char* name, int& out) {
        const std::string* value = element.Find(name);
        if (value == nullptr)
            return Fail(element, std::string("<") + element.name + "> needs " + name);
        if (!ParseInt(*value, out))
            return Fail(element, std::string(name) + " \"" + *value + "\" is no whole number");
        return true;
    }

    // An absent attribute leaves out untouched, so callers preset the default (TileSet 0, Kind 0,
    // the start room already in out); only text that is present but not a whole number fails.
    bool OptionalInt(const XmlElement& element, const char* name, int& out) {
        const std::string* value = element.Find(name);
        if (value != nullptr && !ParseInt(*value, out))
            return Fail(element, std::string(name) + " \"" + *value + "\" is no whole number");
        return true;
    }

    // Every child must be a <Cell> whose Code is one character, not a blank and not used before.
    bool ReadLegend(const XmlElement& element) {
        for (const auto& child : element.children) {
            if (child->name != "Cell")
                return Fail(*child, "a legend holds only <Cell> elements");
            const std::string* code = child->Find("Code");
            if (code == nullptr || code->size() != 1 || (*code)[0] == ' ')
                return Fail(*child, "Code must be one character other than a blank");
            // A code given twice is refused rather than replaced, so each code has one meaning for
            // every layer of every room.
            if (legend.count((*code)[0]) != 0)
                return Fail(*child, "code '" + *code + "' given twice");
            MapFileCell cell;
            // TileSet is optional, defaults to 0 and must fit a byte; it is checked before the
            // cell kind and applies to all three kinds.
            int tileSet = 0;
            if (!OptionalInt(*child, "TileSet", tileSet))
                return false;
            if (tileSet < 0 || tileSet > 255)
                return Fail(*child, "TileSet must be 0 to 255");
            const std::string* tile = child->Find("Tile");
            const std::string* animated = child->Find("Animated");
            const std::string* custom = child->Find("Custom");
            // Adds the presence tests as 0 or 1: two or more of Tile, Animated and Custom fail,
            // and none leaves the cell as default-constructed, which is how a code such as "."
            // stands for no tile.
            if ((tile != nullptr) + (animated != nullptr) + (custom != nullptr) > 1)
                return Fail(*child, "a cell is one of Tile, Animated or Custom");
            if (tile != nullptr) {
                int column = 0;
                int row = 0;
                // Tile="1,0" gives column 1, row 0; each must be 0 to 127 so the int8_t casts
                // below keep the value.
                if (!ParseIntPair(*tile, column, row) || column < 0 || row < 0 || column > 127 || row > 127)
                    return Fail(*child, "Tile must be \"column,row\", each 0 to 127");
                // A static cell carries both column and row plus the tile set, narrowed to the
                // record's byte fields.
                cell = {int8_t(column), int8_t(row), MapFormat::kCellStatic, uint8_t(tileSet)};
            } else if (animated != nullptr || custom != nullptr) {
                int index = 0;
                // Animated and Custom share one parse; the ternary picks whichever one is present,
                // as the check above lets only one through.
                if (!ParseInt(animated != nullptr ? *animated : *custom, index) || index < 0 || index > 127)
                    return Fail(*child, "the tile index must be 0 to 127");
                // The row is unused for these kinds but must not read as "no tile".
                cell = {int8_t(index), 0, animated != nullptr ? MapFormat::kCellAnimated : MapFormat::kCellCustom,
                        uint8_t(tileSet)};
            }
            // Stored only after every check passes, so a failed cell leaves no entry behind.
            legend[(*code)[0]] = cell;
        }
        return true;
    }

    // Needs the legend already read: each of the kRoomRows rows must trim to exactly kRoomColumns
    // codes, every one known to the legend.
    bool ReadLayer(const XmlElement& element, MapFileCell (&layer)[MapFormat::kCellsPerLayer]) {
        const std::vector<const XmlElement*> rows = element.Children("Row");
        // Children("Row") selects only <Row> children, so comparing with the full child count also
        // refuses any other element mixed into the layer.
        if (rows.size() != size_t(MapFormat::kRoomRows) || rows.size() != element.children.size())
            return Fail(element, "a layer is 28 <Row> elements, not " + std::to_string(element.children.size()));
        for (int row = 0; row < MapFormat::kRoomRows; ++row) {
            const XmlElement& rowElement = *rows[size_t(row)];
            const std::string codes = Trim(rowElement.text);
            if (codes.size() != size_t(MapFormat::kRoomColumns))
                return Fail(rowElement, "a row is 32 cell codes, not " + std::to_string(codes.size()));
            for (int column = 0; column < MapFormat::kRoomColumns; ++column) {
                const auto found = legend.find(codes[size_t(column)]);
                if (found == legend.end())
                    return Fail(rowElement, std::string("unknown cell code '") + codes[size_t(column)] + "'");
                // The layer is stored column by column: column c, row r lands at c * kRoomRows +
                // r, so with 28 rows column 2, row 5 lands at 61.
                layer[column * MapFormat::kRoomRows + row] = found->second;
            }
        }
        return true;
    }

    // sides collects the sides already read for this room so each of Top, Bottom, Left and Right
    // is given at most once; the side's index in kSides picks the edge record to fill.
    bool ReadEdge(const XmlElement& element, MapFileRoom& room, std::set<int>& sides) {
        static const char* const kSides[MapFormat::kEdgeCount] = {"Top", "Bottom", "Left", "Right"};
        const std::string* sideText = element.Find("Side");
        int side = -1;
        // A missing Side skips the loop and leaves side at -1, reported with the same message as
        // an unknown name.
        for (int index = 0; sideText != nullptr && index < MapFormat::kEdgeCount; ++index) {
            if (*sideText == kSides[index])
                side = index;
        }
        if (side < 0)
            return Fail(element, "Side must be Top, Bottom, Left or Right");
        if (!sides.insert(side).second)
            return Fail(element, "side " + *sideText + " given twice");
        MapFileEdge& edge = room.edges[side];
        int kind = 0;
        // Kind defaults to 0 and must fit a byte.
        if (!OptionalInt(element, "Kind", kind))
            return false;
        if (kind < 0 || kind > 255)
            return Fail(element, "Kind must be 0 to 255");
        edge.kind = uint8_t(kind);
        // Room and Point parse as "x,y" pairs straight into the edge, Map and Entity take the
        // attribute text as it stands; each sets its has flag only once read.
        if (const std::string* target = element.Find("Room")) {
            if (!ParseIntPair(*target, edge.roomX, edge.roomY))
                return Fail(element, "Room must be \"x,y\"");
            edge.hasRoom = true;
        }
        if (const std::string* map = element.Find("Map")) {
            edge.hasMap = true;
            edge.map = map->c_str();
        }
        if (const std::string* entity = element.Find("Entity")) {
            edge.hasEntity = true;
            edge.entity = entity->c_str();
        }
        if (const std::string* point = element.Find("Point")) {
            if (!ParseIntPair(*point, edge.pointX, edge.pointY))
                return Fail(element, "Point must be \"x,y\"");
            edge.hasPoint = true;
        }
        if (const std::string* door = element.Find("Door")) {
            if (!ParseBool(*door, edge.door))
                return Fail(element, "Door must be true or false");
            // Door is checked after Room, Map and Entity are read, so attribute order in the
            // source does not matter; Door="false" needs none of them.
            if (edge.door && !(edge.hasRoom && edge.hasMap && edge.hasEntity))
                return Fail(element, "a door edge needs Room, Map and Entity");
        }
        return true;
    }

    // A missing Id and one that is not 32-bit hexadecimal give the same message.
    bool ReadInstanceId(const XmlElement& element, uint32_t& value) {
        const std::string* id = element.Find("Id");
        if (id == nullptr || !ParseHex32(*id, value))
            return Fail(element, "Id must be an entity-instance id in hexadecimal");
        return true;
    }

    // Names the instance's definition source with the id as 8 lower-case hex digits: campaign
    // "HXB" and id 0xa001 give "HXB_EntInst_0000a001.xml".
    std::string InstanceSource(uint32_t id) const {
        char name[64];
        snprintf(name, sizeof(name), "%s_EntInst_%08x.xml", campaign.c_str(), id);
        return name;
    }

    // Checks only that the file can be opened in definitionsFolder; its contents are not read
    // here.
    bool RequireDefinition(const XmlElement& element, const std::string& name) {
        if (!FileExists(definitionsFolder + "/" + name))
            return Fail(element, "missing definition " + name);
        return true;
    }

    // Appends the location to locations only when every check passes, which ReadRoom relies on
    // when it takes locations.back().
    bool ReadLocation(const XmlElement& element, int roomX, int roomY) {
        MapLocationSource location;
        location.line = element.line;
        location.roomX = roomX;
        location.roomY = roomY;
        if (!ReadInstanceId(element, location.id))
            return false;
        const std::string* from = element.Find("From");
        const std::string* at = element.Find("At");
        if (from == nullptr || from->empty())
            return Fail(element, "a location needs From, the definition it is made from");
        location.from = *from;
        // At must parse and lie from 0 to kRoomWidth and from 0 to kRoomHeight, both ends
        // included.
        if (at == nullptr || !ParseIntPair(*at, location.x, location.y) || location.x < 0 ||
            location.x > MapFormat::kRoomWidth || location.y < 0 || location.y > MapFormat::kRoomHeight)
            return Fail(element, "a location needs At=\"x,y\" inside the room");
        // From names the definition without its extension: From="HXB_Item_RedAura" needs
        // HXB_Item_RedAura.xml in the definitions folder.
        if (!RequireDefinition(element, location.from + ".xml"))
            return false;
        if (const std::string* text = element.Find("Text"))
            location.text = *text;
        // An absent Text leaves the string empty and fails here like an empty one.
        if (location.text.empty() || location.text.find('{') != std::string::npos)
            return Fail(element, "a location needs a Text saying where it lies, without '{'");
        if (const std::string* needs = element.Find("Needs"))
            location.needs = *needs;
        // keyItemAllowed stays true unless KeyItem is given and ParseBool accepts it.
        if (const std::string* keyItem = element.Find("KeyItem")) {
            if (!ParseBool(*keyItem, location.keyItemAllowed))
                return Fail(element, "KeyItem must be true or false");
        }
        locations.push_back(location);
        return true;
    }

    // placed holds every room position already read in this map, so a second room at the same X, Y
    // fails before AddRoom. Children may come in any order; only <Back> is required, and each
    // layer may appear once.
    bool ReadRoom(const XmlElement& element, MapFileData& map, std::set<std::pair<int, int>>& placed) {
        int x = 0;
        int y = 0;
        if (!RequiredInt(element, "X", x) || !RequiredInt(element, "Y", y))
            return false;
        if (!placed.insert({x, y}).second)
            return Fail(element, "room (" + std::to_string(x) + ", " + std::to_string(y) + ") given twice");
        MapFileRoom* room = map.AddRoom(x, y);
        bool haveBack = false;
        bool haveFore = false;
        std::set<int> sides;
        for (const auto& child : element.children) {
            if (child->name == "Entity") {
                uint32_t value = 0;
                if (!ReadInstanceId(*child, value) || !RequireDefinition(*child, InstanceSource(value)))
                    return false;
                room->entityIds.push(value);
            } else if (child->name == "Location") {
                if (!ReadLocation(*child, x, y))
                    return false;
                // ReadLocation has just appended this location, so back() is its record; its id
                // joins the room's entities like any <Entity>.
                room->entityIds.push(locations.back().id);
            } else if (child->name == "Back" || child->name == "Fore") {
                // have binds to the flag of the layer being read, so one branch handles both and a
                // second copy of either fails.
                bool& have = child->name == "Back" ? haveBack : haveFore;
                if (have)
                    return Fail(*child, "layer <" + child->name + "> given twice");
                have = true;
                if (!ReadLayer(*child, child->name == "Back" ? room->back : room->fore))
                    return false;
            } else if (child->name == "Edge") {
                if (!ReadEdge(*child, *room, sides))
                    return false;
            } else {
                return Fail(*child, "unknown element <" + child->name + "> in a room");
            }
        }
        // A missing <Fore> is allowed and leaves room->fore untouched.
        if (!haveBack)
            return Fail(element, "a room needs its <Back> layer");
        return true;
    }

    // X, Y, Width and Height are all required; the region is pushed onto map.regions only after
    // every check passes.
    bool ReadRegion(const XmlElement& element, MapFileData& map) {
        MapFileRegion region;
        if (!RequiredInt(element, "X", region.x) || !RequiredInt(element, "Y", region.y) ||
            !RequiredInt(element, "Width", region.width) || !RequiredInt(element, "Height", region.height))
            return false;
        if (region.width < 1 || region.height < 1)
            return Fail(element, "a region is at least one room wide and high");
        if (const std::string* colour = element.Find("Colour")) {
            std::string digits = *colour;
            // The leading '#' is optional; what remains must be exactly eight hex digits.
            if (!digits.empty() && digits[0] == '#')
                digits = digits.substr(1);
            uint32_t rgba = 0;
            if (digits.size() != 8 || !ParseHex32(digits, rgba))
                return Fail(element, "Colour must be \"#RRGGBBAA\"");
            region.hasColour = true;
            // Moves the alpha byte to the top: "#5C94FCFF" gives 0x5C94FCFF, shifted right to
            // 0x005C94FC and ORed with 0xFF000000, so 0xFF5C94FC.
            region.colour = (rgba >> 8) | (rgba << 24);  // to 0xAARRGGBB
        }
        // Only <Metadata> children are allowed; the children of a <Metadata> are written back out
        // as XML text and concatenated.
        for (const auto& child : element.children) {
            if (child->name != "Metadata")
                return Fail(*child, "a region holds only <Metadata>");
            std::string text;
            for (const auto& item : child->children)
                text += WriteXmlElement(*item);
            region.metadata = text.c_str();
        }
        map.regions.push(region);
        return true;
    }
};

}  // namespace

// Loads the XML with root <Map>, checks Version, Campaign and the optional start room, reads the
// legend, then rooms and regions in source order, and last trial-encodes the result; the first
// fault stops the read with problem set.
bool MapSourceReader::Read(const std::string& path, const std::string& definitionsFolder, MapFileData& out,
                           SourceProblem& problem) {
    std::unique_ptr<XmlElement> root;
    if (!LoadXmlSource(path, "Map", root, problem))
        return false;
    // Cleared once the XML loads, so the read from here on starts from an empty list.
    locations.clear();
    Reader reader{path, definitionsFolder, problem, {}, {}, locations};
    const std::string* version = root->Find("Version");
    int major = 0;
    int minor = 0;
    // Splits Version at the first '.': "4.0" gives major 4 and minor 0; a missing Version or one
    // without a dot fails without dereferencing.
    const size_t dot = version != nullptr ? version->find('.') : std::string::npos;
    if (dot == std::string::npos || !ParseInt(version->substr(0, dot), major) ||
        !ParseInt(version->substr(dot + 1), minor) || major < MapFormat::kOldestMajorVersion ||
        major > MapFormat::kNewestMajorVersion || minor < 0 || minor > 255)
        return reader.Fail(*root, "Version must be \"major.minor\" from 2.0 to 4.255");
    out.majorVersion = uint8_t(major);
    out.minorVersion = uint8_t(minor);
    const std::string* campaign = root->Find("Campaign");
    if (campaign == nullptr || campaign->empty())
        return reader.Fail(*root, "the map needs the Campaign whose entity instances it places");
    reader.campaign = *campaign;
    // StartX and StartY are optional; absent ones leave out's values as they were.
    if (!reader.OptionalInt(*root, "StartX", out.startRoomX) || !reader.OptionalInt(*root, "StartY", out.startRoomY))
        return false;

    // The legend is found and read before the loop wherever it stands among the children, since
    // every room's layers look their codes up in it.
    const XmlElement* legend = root->Child("Legend");
    if (legend == nullptr)
        return reader.Fail(*root, "the map needs a <Legend>");
    if (!reader.ReadLegend(*legend))
        return false;
    std::set<std::pair<int, int>> placed;
    // Walks children in source order; the legend already read is skipped by pointer comparison and
    // any other <Legend> fails.
    for (const auto& child : root->children) {
        bool read = true;
        if (child->name == "Legend")
            read = child.get() == legend || reader.Fail(*child, "a second <Legend>");
        else if (child->name == "Room")
            read = reader.ReadRoom(*child, out, placed);
        else if (child->name == "Region")
            read = reader.ReadRegion(*child, out);
        else
            read = reader.Fail(*child, "unknown element <" + child->name + ">");
        if (!read)
            return false;
    }
    // The writer refuses what the version cannot hold; name the map's line.
    NUtilVector<uint8_t> bytes;
    NString writeError;
    // Encodes into a scratch buffer that is then dropped: only the writer's verdict matters, and
    // its message is reported at the root's line.
    if (!MapFileWriter::Encode(out, bytes, writeError))
        return reader.Fail(*root, writeError.c_str());
    return true;
}

}  // namespace gamecontent
