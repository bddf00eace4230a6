#pragma once
// The component that holds one conversation and runs it. It keeps the tree
// built from its definition as a template and runs each conversation on a
// fresh clone; it draws nothing. The linked consumer (on the player) shows
// the text and options and asks for the next line.
//
// Linking, in this order: set consumer to the consumer component's handle,
// StartDialog, then hand the provider to the consumer. Substitution, actions
// and conditions of the first line already use the consumer.
//
// The search: from the current line (or the root), each node reached runs
// its OnTraversed; consuming nodes (actions, queries, template references)
// splice what they stand for into their place and are deleted; the first
// line reached that is not the current one ends the search. Options met on
// the way are offered with that line.
//
// Text substitution, on every line, label, action, condition and name when
// the search reaches it:
//   [key] or [key:format]   a value by the logic core's literal rules (self
//                           the provider, context the consumer): integers
//                           with "roman", "%d" or a checked printf format;
//                           floats with "time", "%f" or a checked format;
//                           booleans, strings and names as text; "loc" the
//                           key's string in the section the entity's
//                           loc-proxy names. Anything else leaves
//                           "['key' not found]".
//   {img:set:glyph}          one inline glyph
//   {Group:Control}          the display text of the control's binding
// A replacement is never substituted again in the same pass. Without a
// linked consumer no bracket span is replaced.
//
// Definitions and strings may come from a user's "Mods/", so a printf format
// from a span is used only when it holds exactly one conversion of the
// value's kind, and a conversation that inserts templates into itself or
// chains "NoStop" lines without end is cut off (one log line) instead of
// growing forever.
//
// Main thread only. Never saved.

#include "engine/dialogue/DialogNodes.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"

class NDialogProviderComponent : public NSerialComponent {
    DECLARE_RTTI(NDialogProviderComponent, NSerialComponent)
public:
    // Template copies one advance may insert, "NoStop" lines one advance may
    // join.
    static constexpr uint32_t kMaxTemplateInsertionsPerAdvance = 256;
    static constexpr uint32_t kMaxNoStopChain = 64;

    NDialogProviderComponent();
    ~NDialogProviderComponent() override;

    // Events as every component; then, for a "DialogProvider" node, builds
    // the template, or merges the node into it when there is one: a "Name"
    // replaces the name, the children are appended to the root's.
    void ReadDef(const NDefFileNode& node) override;
    // "DialogProvider"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing: a conversation is never saved.
    void Serialize(NDefFileNode& node) override;

    // The node for one definition node and the children its kind reads, under
    // parent; null for "Event" and for tags no node kind has.
    BaseNode* BuildDialogNode(const NDefFileNode& definition, BaseNode* parent);

    // Starts afresh on a new clone of the template; whether a line was found.
    // False without a template. Without a line the text is empty.
    bool StartDialog();
    // Applies the chosen option (-1 for none), finds the next line and sets
    // text (replacing it, or appended after a line break unless noBreak).
    // False when no line is left: the current line is then null and text
    // stays as it was.
    bool AdvanceDialog(int option, bool append, bool noBreak);
    // The search from node; node becomes the line found, or null.
    bool FindNextDialogNode(BaseNode*& node);
    // The search from the first searchable sibling after node under parent,
    // climbing while a level has none; node becomes the line found, or null.
    bool FindNextSibling(BaseNode*& node, BaseNode* parent);

    void AddOption(const NString& label, BaseNode* node);
    // Whether an option node already stands in the option list.
    bool IsOffered(const BaseNode* node) const;
    // True without a current line or when it allows closing.
    bool CanClose() const;
    // Deletes the template and the working tree; the next definition read
    // builds a new template.
    void DeleteDialogTrees();

    // Replaces every bracket span, then expands the markup.
    void SubstituteDialogVars(NString& text);
    // Replaces every brace span; uses nothing of a provider.
    static void ExpandDialogMarkup(NString& text);

    // Counts one template insertion of this advance; false (and one log line
    // per advance) once the bound is reached.
    bool CountTemplateInsertion(const NString& templateName);
    // The name for log lines: the running conversation's, else the
    // template's.
    NString GetLogName() const;

    // The linked consumer component; null when none.
    NHandle consumer;
    // The conversation's name: the working root's, refreshed at every line.
    NString name;
    // The current line or lines, ready for display.
    NString text;
    // Offered with the current text, in the order reached.
    NUtilVector<DialogOption> options;
    // The option marked "Default", 0 when none is.
    int defaultOption;
    // The tree built from the definition; null until one is read.
    BaseNode* dialogTemplate;
    // The clone the conversation runs on; null before the first start.
    BaseNode* workingTree;
    // Inside the working tree; null when no line is current.
    DialogNode* currentLine;

    // Presentation settings only the consumer reads; -1 is its default.
    // Characters per second of the typewriter.
    float typingRate;
    // Lines per page, minimum lines of the text area, box width in 8-unit
    // columns.
    int textLines;
    int minimumLines;
    int columns;

private:
    // The string file of lines that name none: the game's dialogue file.
    static NHashedString GetDialogLocFile();
    // The replacement of one bracket span.
    NString ReplaceSpan(const NString& key, const NString& format);
    // Applies the option chosen with the current line: its data snapshot
    // comes back, its children move under the current line, and every
    // offered option node leaves the tree.
    void ApplyOption(int option);
    // Forgets the working tree, the current line and the offered options.
    void DeleteWorkingTree();

    // Counted per top-level advance.
    uint32_t templateInsertions;
    uint32_t noStopDepth;
    bool insertionLimitLogged;
    // The lines joined into the text by the NoStop chain of this advance: a
    // search that comes back round to one of them (past a consumed node at
    // the end of the root) ends the chain instead of showing it twice.
    NUtilVector<const BaseNode*> joinedLines;
    // Set while a search runs: an action run from inside it must not delete
    // or restart the tree being walked.
    bool searching;
};
