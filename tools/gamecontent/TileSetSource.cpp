// Tile-set sources in XML (see TileSetSource.h).

#include "tools/gamecontent/TileSetSource.h"

#include "engine/renderer/Image.h"
#include "tools/gamecontent/PaletteSource.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

// Reads a <TileSet> XML source into a collision table plus lists of animated and custom tiles, and
// indexes its pixel art against a palette. ReadTileSetSource loads the picture before anything
// else, because its size in 8-pixel tiles fixes the row and column counts that every later check
// uses. WriteTileSet encodes the picture as BMP and the three tables with TileSideFileWriter, then
// writes four files named after the source's stem. Each refusal names the source path and, where
// one applies, the line of the offending element.
constexpr int kTile = 8;
// Collision codes are single digits, so '0' through '8' are accepted and '9' is refused.
constexpr uint8_t kHighestCollisionType = 8;

// Each child element of <Metadata> is written back as XML and the pieces are joined. Text standing
// directly inside <Metadata> is dropped, and a null element gives an empty string.
std::string MetadataText(const XmlElement* metadata) {
    std::string text;
    if (metadata != nullptr) {
        for (const auto& item : metadata->children)
            text += WriteXmlElement(*item);
    }
    return text;
}

}  // namespace

bool ReadTileSetSource(const std::string& path, const PaletteSource& palette, TileSetSource& out,
                       NBitmapImage& image, SourceProblem& problem) {
    std::unique_ptr<XmlElement> root;
    if (!LoadXmlSource(path, "TileSet", root, problem))
        return false;
    const std::string* imageName = root->Find("Image");
    // Any name containing ".." is refused, so a name cannot step up out of the source's folder
    // through parent steps.
    if (imageName == nullptr || imageName->empty() || imageName->find("..") != std::string::npos)
        return problem.Set(path, root->line, "Image must name pixel art beside the source");
    const std::string folder = FolderOf(path);
    // A source path without a folder gives an empty folder, so the picture is opened by its bare
    // name with no leading '/'.
    if (!IndexPixelArt((folder.empty() ? "" : folder + "/") + *imageName, palette, image, problem))
        return false;
    if (image.width % kTile != 0 || image.height % kTile != 0)
        return problem.Set(path, root->line, "the picture must be a multiple of 8 pixels each way");
    // A 128 x 64 picture gives 16 columns and 8 rows.
    const int columns = image.width / kTile;
    const int rows = image.height / kTile;
    // Sized from the picture before any child is read, so the <Collision> branch can fill every
    // cell through At.
    out.collision.Resize(rows, columns);

    // Parses the element's Tile attribute as "column,row" and requires the tile to lie inside the
    // picture's grid. It fails through problem.Set with the element's line, so callers only need
    // to return false.
    auto tileInside = [&](const XmlElement& element, int& column, int& row) {
        const std::string* tile = element.Find("Tile");
        if (tile == nullptr || !ParseIntPair(*tile, column, row))
            return problem.Set(path, element.line, "Tile must be \"column,row\"");
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return problem.Set(path, element.line, "the tile lies outside the picture");
        return true;
    };

    // Ensures exactly one <Collision>: a second one is refused here, and a missing one is refused
    // after the loop.
    bool haveCollision = false;
    for (const auto& child : root->children) {
        const XmlElement& element = *child;
        if (element.name == "Collision") {
            if (haveCollision)
                return problem.Set(path, element.line, "a second <Collision>");
            haveCollision = true;
            const std::vector<const XmlElement*> rowElements = element.Children("Row");
            // The second test refuses any child of <Collision> other than <Row>. Comments are not
            // kept as elements, so they are still allowed.
            if (rowElements.size() != size_t(rows) || rowElements.size() != element.children.size())
                return problem.Set(path, element.line,
                                   "the collision table is " + std::to_string(rows) + " <Row> elements, one per tile row");
            for (int row = 0; row < rows; ++row) {
                // Trim allows blanks and line breaks around the digits but not between them.
                const std::string codes = Trim(rowElements[size_t(row)]->text);
                if (codes.size() != size_t(columns))
                    return problem.Set(path, rowElements[size_t(row)]->line,
                                       "a collision row is " + std::to_string(columns) + " digits, not " +
                                           std::to_string(codes.size()));
                for (int column = 0; column < columns; ++column) {
                    const char code = codes[size_t(column)];
                    if (code < '0' || code > char('0' + kHighestCollisionType))
                        return problem.Set(path, rowElements[size_t(row)]->line,
                                           std::string("unknown collision type '") + code + "'");
                    // A row "0111" gives type 0 in column 0 and type 1 in columns 1 to 3.
                    out.collision.At(column, row) = uint8_t(code - '0');
                }
            }
        } else if (element.name == "Animated") {
            TileSideAnimatedTile tile;
            const std::string* name = element.Find("Name");
            const std::string* period = element.Find("Period");
            if (name == nullptr || name->empty())
                return problem.Set(path, element.line, "an animated tile needs a Name");
            tile.name = name->c_str();
            // The !(period > 0) test refuses zero and negative periods.
            if (period == nullptr || !ParseFloat(*period, tile.period) || !(tile.period > 0.0f))
                return problem.Set(path, element.line, "Period must be a number of seconds above 0");
            // RandomPhase is optional; without it, tile.randomPhase keeps the default of
            // TileSideAnimatedTile.
            if (const std::string* phase = element.Find("RandomPhase")) {
                if (!ParseBool(*phase, tile.randomPhase))
                    return problem.Set(path, element.line, "RandomPhase must be true or false");
            }
            // Every child must be a <Frame>. Frames are kept in document order, which becomes
            // their playing order.
            for (const auto& frameElement : element.children) {
                if (frameElement->name != "Frame")
                    return problem.Set(path, frameElement->line, "an animated tile holds only <Frame> elements");
                TileSideAnimatedFrame frame;
                if (!tileInside(*frameElement, frame.column, frame.row))
                    return false;
                tile.frames.push(frame);
            }
            if (tile.frames.count == 0)
                return problem.Set(path, element.line, "an animated tile needs at least one frame");
            out.animatedTiles.push(tile);
        } else if (element.name == "Custom") {
            TileSideCustomTile tile;
            const std::string* name = element.Find("Name");
            if (name == nullptr || name->empty())
                return problem.Set(path, element.line, "a custom tile needs a Name");
            tile.name = name->c_str();
            // Child takes the first <Metadata>. The loop below skips every <Metadata>, so the
            // content of any second one is ignored.
            tile.metadata = MetadataText(element.Child("Metadata")).c_str();
            for (const auto& variantElement : element.children) {
                if (variantElement->name == "Metadata")
                    continue;
                if (variantElement->name != "Variant")
                    return problem.Set(path, variantElement->line, "a custom tile holds <Metadata> and <Variant>");
                TileSideCustomVariant variant;
                const std::string* variantName = variantElement->Find("Name");
                // A variant's Name is optional and becomes empty when missing.
                variant.name = variantName != nullptr ? variantName->c_str() : "";
                variant.metadata = MetadataText(variantElement->Child("Metadata")).c_str();
                if (!tileInside(*variantElement, variant.column, variant.row))
                    return false;
                tile.variants.push(variant);
            }
            // The game takes variants 0 and 1 without a count check.
            if (tile.variants.count < 2)
                return problem.Set(path, element.line, "a custom tile needs at least two variants");
            out.customTiles.push(tile);
        } else {
            // Any other child of <TileSet> is refused, so misspelt element names are caught.
            return problem.Set(path, element.line, "unknown element <" + element.name + ">");
        }
    }
    if (!haveCollision)
        return problem.Set(path, root->line, "the tile set needs its <Collision> table");
    return true;
}

bool WriteTileSet(const std::string& path, const PaletteSource& palette, const std::string& outFolder,
                  SourceProblem& problem) {
    TileSetSource source;
    NBitmapImage image;
    if (!ReadTileSetSource(path, palette, source, image, problem))
        return false;
    // For "src/Town.xml" and the folder "OUT", the four files are OUT/Town.bmp, OUT/Town.col,
    // OUT/Town.cus and OUT/Town.ani.
    const std::string base = outFolder + "/" + StemOf(path);
    NUtilVector<uint8_t> picture;
    NUtilVector<uint8_t> collision;
    NUtilVector<uint8_t> custom;
    NUtilVector<uint8_t> animated;
    // All four encodings finish before any file is written, so a refusal at this step writes
    // nothing.
    if (!image.EncodeBMP(picture) || !TileSideFileWriter::EncodeCollision(source.collision, collision) ||
        !TileSideFileWriter::EncodeCustomTiles(source.customTiles, custom) ||
        !TileSideFileWriter::EncodeAnimatedTiles(source.animatedTiles, animated))
        return problem.Set(path, 0, "the tile set does not fit its file formats");
    // The || chain stops at the first failed write, and any file written before it stays in place.
    if (!WriteOutput(base + ".bmp", picture) || !WriteOutput(base + ".col", collision) ||
        !WriteOutput(base + ".cus", custom) || !WriteOutput(base + ".ani", animated))
        return problem.Set(path, 0, "its files could not be written");
    return true;
}

}  // namespace gamecontent
