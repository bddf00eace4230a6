// The animation component (see AnimComponent.h).

#include "engine/entities/AnimComponent.h"

#include <cmath>
#include <cstdlib>

#include "engine/entities/Entity.h"
#include "engine/entities/EntityPlacement.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/foundation/Handle.h"

namespace {

// atoi reads text it cannot parse as 0, so a missing or non-numeric key gives 0.
int ReadInt(const NDefFileNode& node, const NHashedString& key)
{
    return atoi(node.GetKeyValue(key).c_str());
}

// atof reads unparsable text as 0.0, so a sequence without "Duration" gets 0 and its clock never
// wraps.
float ReadFloat(const NDefFileNode& node, const NHashedString& key)
{
    return float(atof(node.GetKeyValue(key).c_str()));
}

bool ReadTrue(const NDefFileNode& node, const NHashedString& key)
{
    // The comparison ignores case, so "True" and "TRUE" both count, while "1" or "yes" read as
    // false.
    return node.GetKeyValue(key).EqualsNoCase("true");
}

// (x, y) over its length; the zero vector stays zero.
NVec2 Normalised(float x, float y)
{
    // Example: (3, 4) has length 5 and becomes (0.6, 0.8); (0, 0) returns (0, 0) and avoids
    // dividing by zero.
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? NVec2(x / length, y / length) : NVec2(0.0f, 0.0f);
}

// Appends the frames of one "Frame" child, cut from a sheet of sheetWidth x
// sheetHeight pixels (both above 0).
void ReadFrames(const NDefFileNode& frameNode, float sheetWidth, float sheetHeight, AnimSequence& sequence)
{
    // The keys are hashed once, on the first call, and reused by every later frame node.
    static const NHashedString XKey("X");
    static const NHashedString YKey("Y");
    static const NHashedString WKey("W");
    static const NHashedString HKey("H");
    static const NHashedString DXKey("DX");
    static const NHashedString DYKey("DY");
    const int x = ReadInt(frameNode, XKey);
    const int y = ReadInt(frameNode, YKey);
    const int width = ReadInt(frameNode, WKey);
    const int height = ReadInt(frameNode, HKey);
    // DX is read twice; 0, negative or missing values become 1, so a frame node always yields at
    // least one frame.
    const int across = ReadInt(frameNode, DXKey) > 1 ? ReadInt(frameNode, DXKey) : 1;
    const int down = ReadInt(frameNode, DYKey) > 1 ? ReadInt(frameNode, DYKey) : 1;
    // The larger count sets the number of frames, and column and row both take j modulo their own
    // count. DX=4, DY=2 gives four frames at (col,row) (0,0), (1,1), (2,0), (3,1).
    const int count = across > down ? across : down;
    for (int j = 0; j < count; ++j) {
        AnimFrame frame;
        // Example: X=0, W=16, sheet 64 wide, j=2 gives u = (0 + 2*16)/64 = 0.5.
        frame.u = (float(x) + float(j % across) * float(width)) / sheetWidth;
        frame.v = (float(y) + float(j % down) * float(height)) / sheetHeight;
        // Every frame cut from one node has the same size, W/sheetWidth by H/sheetHeight.
        frame.w = float(width) / sheetWidth;
        frame.h = float(height) / sheetHeight;
        sequence.frames.push(frame);
    }
}

AnimMod ReadMod(const NDefFileNode& modNode, float sheetWidth, float sheetHeight)
{
    static const NHashedString NXKey("NX");
    static const NHashedString NYKey("NY");
    static const NHashedString DotKey("Dot");
    static const NHashedString OXKey("OX");
    static const NHashedString OYKey("OY");
    AnimMod mod;
    // The normal is made unit length, so "Dot" is compared with the cosine of the angle to a unit
    // facing. NX=-2, NY=0 becomes (-1, 0); with both missing the normal is (0, 0) and only Dot <=
    // 0 applies.
    const NVec2 normal = Normalised(ReadFloat(modNode, NXKey), ReadFloat(modNode, NYKey));
    mod.normalX = normal.x;
    mod.normalY = normal.y;
    mod.dot = ReadFloat(modNode, DotKey);
    // Offsets are given in pixels like the frames: OY=16 on a sheet 64 high shifts v by 0.25.
    mod.offsetU = float(ReadInt(modNode, OXKey)) / sheetWidth;
    mod.offsetV = float(ReadInt(modNode, OYKey)) / sheetHeight;
    return mod;
}

}  // namespace

// The component starts stopped with its clock at 0 and no callbacks; current holds the default
// name until a sequence plays.
NAnimComponent::NAnimComponent()
    : playing(false), time(0.0f), facingCallback(nullptr), finishedCallback(nullptr)
{
}

NAnimComponent::~NAnimComponent()
{
    sequences.clear();
}

// ============================================================================
// Definition
// ============================================================================

void NAnimComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString SequenceTag("Sequence");
    static const NHashedString FrameTag("Frame");
    static const NHashedString ModTag("Mod");
    static const NHashedString FinishedTag("Finished");
    static const NHashedString NameKey("Name");
    static const NHashedString DurationKey("Duration");
    static const NHashedString LoopKey("Loop");
    static const NHashedString StartPlayingKey("StartPlaying");

    // The base component reads its own keys before the sequences are parsed.
    NSerialComponent::ReadDef(node);

    // Pixels become fractions of the sheet; without a known sheet they would
    // not be finite, so no frames or modifiers are cut then.
    const NSpriteComponent* sprite = FindComponent<NSpriteComponent>(this);
    const NVec2 sheet = sprite != nullptr ? sprite->GetSheetSize() : NVec2(0.0f, 0.0f);
    // Both sides must be positive; one zero side would make every fraction infinite.
    const bool sheetKnown = sheet.x > 0.0f && sheet.y > 0.0f;

    bool startPlaying = false;
    for (uint32_t i = 0; i < node.children.count; ++i) {
        const NDefFileNode& sequenceNode = node.children[i];
        if (sequenceNode.name != SequenceTag)
            continue;
        const NString& nameText = sequenceNode.GetKeyValue(NameKey);
        // An empty Name maps to the default name, the same key SetUpStrip files under, so an
        // unnamed sequence and a strip share one entry.
        const NHashedString name = nameText.IsEmpty() ? NHashedString() : NHashedString(nameText.c_str());

        AnimSequence sequence;
        sequence.duration = ReadFloat(sequenceNode, DurationKey);
        sequence.loop = ReadTrue(sequenceNode, LoopKey);
        if (ReadTrue(sequenceNode, StartPlayingKey)) {
            // current is set before this sequence is inserted; a later "StartPlaying" sequence
            // overwrites it.
            current = name;
            startPlaying = true;
        }
        for (uint32_t c = 0; c < sequenceNode.children.count; ++c) {
            const NDefFileNode& child = sequenceNode.children[c];
            // Children with other names are ignored. Frame and Mod children are dropped when the
            // sheet is unknown, but Finished nodes are kept either way.
            if (child.name == FrameTag && sheetKnown)
                ReadFrames(child, sheet.x, sheet.y, sequence);
            else if (child.name == ModTag && sheetKnown)
                sequence.mods.push(ReadMod(child, sheet.x, sheet.y));
            else if (child.name == FinishedTag)
                sequence.finished.push(child);
        }
        sequences.insert(sequence, name);
    }
    // The clock is reset once, after all sequences are read. When no sequence asks to start,
    // playing and time keep the values they had before ReadDef.
    if (startPlaying) {
        playing = true;
        time = 0.0f;
    }
}

NHashedString NAnimComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagAnim("Anim");
    return StdTagAnim;
}

void NAnimComponent::Serialize(NDefFileNode&) {}

// ============================================================================
// Callbacks and the clock
// ============================================================================

void NAnimComponent::SetFinishedCallback(NAnimFinishedCallback callback) { finishedCallback = callback; }
NAnimFinishedCallback NAnimComponent::GetFinishedCallback() const { return finishedCallback; }
void NAnimComponent::SetFacingCallback(NAnimFacingCallback callback) { facingCallback = callback; }
NAnimFacingCallback NAnimComponent::GetFacingCallback() const { return facingCallback; }

void NAnimComponent::PreTick(uint8_t mask, float timeStep)
{
    // Only the per-frame game pass moves the clock; other tick groups, and a stopped component,
    // leave it untouched.
    if ((mask & TICKGROUP_GAME_FRAME) != 0 && playing)
        Advance(timeStep);
}

void NAnimComponent::Play(const NHashedString& name)
{
    // An unknown name gives a duration of 0, so the clock grows without wrapping, no Finished
    // nodes run, and the whole sheet shows.
    current = name;
    time = 0.0f;
    playing = true;
}

void NAnimComponent::AddMod(const NHashedString& name, const AnimMod& mod)
{
    // findDeleteNode only looks up; unlike sequences[name] it creates no entry for an unknown
    // name.
    if (NUtilMapNode<AnimSequence, NHashedString>* entry = sequences.findDeleteNode(name))
        entry->value.mods.push(mod);
}

void NAnimComponent::Advance(float step)
{
    time += step;
    const float duration = GetDuration();
    // A duration of 0, or a current name with no sequence, makes the clock grow without end and
    // never fire the finish.
    if (duration <= 0.0f || time < duration)
        return;
    // One remainder however many passes the step spans: the end is reached once.
    time = std::fmod(time, duration);
    const AnimSequence* sequence = FindSequence(current);
    if (sequence != nullptr && !sequence->loop)
        playing = false;

    // The callback and the scripts may rebuild the entity, deleting this
    // component: its handle tells whether it is still there.
    const NHandle self = GetHandle();
    // The callback is read through the virtual getter, so a subclass override applies here too.
    if (NAnimFinishedCallback callback = GetFinishedCallback()) {
        callback(GetOwner());
        if (self.Get() == nullptr)
            return;
    }
    // The sequence is looked up afresh for every node: a node that plays
    // another sequence continues with that one's list. Each node runs as a
    // copy, since the list may change under it.
    for (uint32_t i = 0;; ++i) {
        const AnimSequence* now = FindSequence(current);
        // The index carries over when a node switches sequences. If node 0 plays another sequence,
        // that sequence's list is entered at index 1, and the loop ends once the index passes the
        // end of the list now current.
        if (now == nullptr || i >= now->finished.count)
            break;
        const NDefFileNode node = now->finished[i];
        RunEventNode(node, self, NHandle());
        if (self.Get() == nullptr)
            return;
    }
}

void NAnimComponent::SetUpStrip(int32_t count, bool twoRows, bool once, float duration)
{
    const NHashedString stripName;
    // A count of 0 or below still makes one full-width frame.
    const int32_t frameCount = count > 1 ? count : 1;
    // operator[] creates the entry if it is missing. For an existing entry only the frames are
    // replaced; its mods and Finished nodes stay, so a repeated call with twoRows appends one more
    // modifier.
    AnimSequence& sequence = sequences[stripName];
    sequence.duration = duration;
    sequence.loop = !once;
    sequence.frames.setSize(0);
    for (int32_t i = 0; i < frameCount; ++i) {
        AnimFrame frame;
        // Example: count 4 gives u = 0, 0.25, 0.5, 0.75, each with w = 0.25.
        frame.u = float(i) / float(frameCount);
        frame.v = 0.0f;
        frame.w = 1.0f / float(frameCount);
        frame.h = twoRows ? 0.5f : 1.0f;
        sequence.frames.push(frame);
    }
    if (twoRows) {
        // Facing left, or standing still (0 >= 0), shows the lower half.
        AnimMod lowerHalf;
        // normalY and dot keep their defaults of 0. Facing (-1, 0) gives 1, facing up (0, 1) gives
        // 0 and stopped (0, 0) gives 0, and all of these reach 0. Facing right gives -1 and keeps
        // the upper row.
        lowerHalf.normalX = -1.0f;
        lowerHalf.offsetV = 0.5f;
        sequence.mods.push(lowerHalf);
    }
    // A one-shot strip is only filed; it waits for Play on the default name, and current, time and
    // playing stay as they were.
    if (!once) {
        current = stripName;
        time = 0.0f;
        playing = true;
    }
}

void NAnimComponent::Resume()
{
    playing = true;
    const float duration = GetDuration();
    // This wraps a clock left past the end, for example after running with a duration of 0: time
    // 1.3 with duration 0.5 becomes 0.3. The finish does not fire here.
    if (duration > 0.0f && time >= duration)
        time = std::fmod(time, duration);
}

// ============================================================================
// The current frame
// ============================================================================

const AnimSequence* NAnimComponent::FindSequence(const NHashedString& name) const
{
    // This is a lookup only; an unknown name adds no entry and gives null.
    const NUtilMapNode<AnimSequence, NHashedString>* entry = sequences.findDeleteNode(name);
    return entry != nullptr ? &entry->value : nullptr;
}

float NAnimComponent::GetDuration() const
{
    const AnimSequence* sequence = FindSequence(current);
    return sequence != nullptr ? sequence->duration : 0.0f;
}

int32_t NAnimComponent::GetFrameCount() const
{
    const AnimSequence* sequence = FindSequence(current);
    return sequence != nullptr ? int32_t(sequence->frames.count) : 0;
}

int32_t NAnimComponent::GetFrameIndex() const
{
    const float duration = GetDuration();
    const int32_t count = GetFrameCount();
    if (duration <= 0.0f || count <= 0)
        return 0;
    // The clock is below the duration once wrapped; clamped all the same, so
    // a stopped clock far past the end cannot overflow the conversion.
    const float position = std::fmin(std::fmax(float(count) * time / duration, 0.0f), 2147483520.0f);
    // The modulo keeps the index within 0..count-1, the range CurrentFrame indexes with.
    return int32_t(position) % count;
}

const AnimFrame* NAnimComponent::CurrentFrame() const
{
    const AnimSequence* sequence = FindSequence(current);
    if (sequence == nullptr || sequence->frames.count == 0)
        return nullptr;
    return &sequence->frames[uint32_t(GetFrameIndex())];
}

NVec2 NAnimComponent::GetFacing() const
{
    // The facing stays (0, 0) without an owner or when the placement reports no velocity; only x
    // and y of the velocity are used.
    NVec2 facing(0.0f, 0.0f);
    NEntity* owner = GetOwner();
    NVec3 velocity;
    if (owner != nullptr && NEntityPlacement::Get().GetVelocity(owner, velocity))
        facing = Normalised(velocity.x, velocity.y);
    // The callback runs even with a null owner and may overwrite the facing in place.
    if (NAnimFacingCallback callback = GetFacingCallback())
        callback(owner, facing);
    return facing;
}

NVec2 NAnimComponent::GetFrameOffset() const
{
    // The facing callback is asked at every draw, frame or not.
    const NVec2 facing = GetFacing();
    const AnimFrame* frame = CurrentFrame();
    if (frame == nullptr)
        return NVec2(0.0f, 0.0f);
    // This cannot be null here: a frame was found in this same sequence.
    const AnimSequence* sequence = FindSequence(current);
    NVec2 offset(frame->u, frame->v);
    for (uint32_t i = 0; i < sequence->mods.count; ++i) {
        const AnimMod& mod = sequence->mods[i];
        // Every modifier that passes adds its offset, so several can stack. Two passing modifiers
        // with OY 0.25 each move the frame down by 0.5.
        if (mod.normalX * facing.x + mod.normalY * facing.y >= mod.dot) {
            offset.x += mod.offsetU;
            offset.y += mod.offsetV;
        }
    }
    return offset;
}

NVec2 NAnimComponent::GetFrameSize() const
{
    const AnimFrame* frame = CurrentFrame();
    return frame != nullptr ? NVec2(frame->w, frame->h) : NVec2(1.0f, 1.0f);
}

NMatrix NAnimComponent::GetUVMatrix() const
{
    const NVec2 offset = GetFrameOffset();
    const NVec2 size = GetFrameSize();
    // Example: frame u=0.25, w=0.25 maps texture u 0 to 0.25 and u 1 to 0.25*1 + 0.25 = 0.5.
    return MatrixMultiply(MatrixScale(NVec3(size.x, size.y, 1.0f)), MatrixTranslation(NVec3(offset.x, offset.y, 0.0f)));
}
