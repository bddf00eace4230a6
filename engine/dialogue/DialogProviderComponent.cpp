// The dialogue provider: building the template from definitions, and running
// a conversation on its clone. Text substitution is in DialogSubstitution.cpp.

#include "engine/dialogue/DialogProviderComponent.h"

#include "engine/dialogue/DialogText.h"
#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// The first child from index on that the search may enter, or null.
BaseNode* FirstSearchableChild(const BaseNode* node, uint32_t from)
{
    // The search may enter a child only when its Traverse() allows it. A from equal to or past the
    // count finds nothing, which is how the last child of a level yields no sibling.
    for (uint32_t i = from; i < node->children.count; ++i) {
        if (node->children[i]->Traverse())
            return node->children[i];
    }
    return nullptr;
}

// Where the search goes on after leaving node under parent: the next sibling
// it may enter, climbing while a level has none; null at the top.
BaseNode* NextSiblingStart(BaseNode* node, BaseNode* parent)
{
    while (parent != nullptr) {
        // A level whose TraverseChildren() refuses gives no sibling, so the climb goes on past it.
        if (parent->TraverseChildren()) {
            // A negative index means node is not among parent's children; that level then gives no
            // sibling and the climb continues.
            const int index = parent->IndexOfChild(node);
            BaseNode* sibling = index >= 0 ? FirstSearchableChild(parent, uint32_t(index) + 1) : nullptr;
            if (sibling != nullptr)
                return sibling;
        }
        // Climbing makes the next level look past parent itself. For example, if node is the last
        // of P's three children and P is the second child of the root, P gives nothing, and the
        // root is then searched from index 2.
        node = parent;
        parent = parent->parent;
    }
    return nullptr;
}

// Builds every child definition under parent into list, skipping those that
// make no node.
void BuildInto(NDialogProviderComponent& provider, const NDefFileNode& definition, BaseNode* parent,
               NUtilVector<BaseNode*>& list)
{
    // Children are built in definition order with parent as their parent. Nulls (such as "Event")
    // are left out, so list holds only real nodes.
    for (uint32_t i = 0; i < definition.children.count; ++i) {
        if (BaseNode* child = provider.BuildDialogNode(definition.children[i], parent))
            list.push(child);
    }
}

}  // namespace

// The counters and flags start clear, so the first advance begins as a top-level step with nothing
// joined or counted.
NDialogProviderComponent::NDialogProviderComponent()
    : defaultOption(0),
      dialogTemplate(nullptr),
      workingTree(nullptr),
      currentLine(nullptr),
      typingRate(-1.0f),
      textLines(-1),
      minimumLines(-1),
      columns(-1),
      templateInsertions(0),
      noStopDepth(0),
      insertionLimitLogged(false),
      searching(false)
{
}

NDialogProviderComponent::~NDialogProviderComponent()
{
    // The template and the working tree are separate trees (the working tree is a clone), so each
    // is deleted on its own.
    delete dialogTemplate;
    DeleteWorkingTree();
}

NHashedString NDialogProviderComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagDialogProvider("DialogProvider");
    return StdTagDialogProvider;
}

void NDialogProviderComponent::Serialize(NDefFileNode&) {}

NString NDialogProviderComponent::GetLogName() const
{
    // Only a provider root carries a name; any other root, or no tree at all, falls back to the
    // name field.
    const BaseNode* root = workingTree != nullptr ? workingTree : dialogTemplate;
    if (root != nullptr && root->GetType() == DIALOG_NODE_PROVIDER)
        return static_cast<const ProviderNode*>(root)->name;
    return name;
}

NHashedString NDialogProviderComponent::GetDialogLocFile()
{
    return NDialogueHost::Get().GetDialogLocFilename();
}

// ============================================================================
// Building
// ============================================================================

void NDialogProviderComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString ProviderTag("DialogProvider");
    static const NHashedString NameKey("Name");
    // The base reading runs for every node, so events are kept even for nodes this component does
    // not build from.
    NSerialComponent::ReadDef(node);
    // Dummy nodes and any tag other than "DialogProvider" stop after the base reading.
    if (node.dummy || node.name != ProviderTag)
        return;
    if (dialogTemplate == nullptr) {
        // The first definition becomes the whole template, with a root that has no parent.
        dialogTemplate = BuildDialogNode(node, nullptr);
        return;
    }
    if (node.values.exists(NameKey) && dialogTemplate->GetType() == DIALOG_NODE_PROVIDER)
        static_cast<ProviderNode*>(dialogTemplate)->name = node.GetKeyValue(NameKey);
    // Later definitions are merged into the existing root. For example, definitions with 2 and
    // then 3 children give a root with 5 children, all parented to that root.
    BuildInto(*this, node, dialogTemplate, dialogTemplate->children);
}

BaseNode* NDialogProviderComponent::BuildDialogNode(const NDefFileNode& definition, BaseNode* parent)
{
    static const NHashedString DialogTag("Dialog");
    static const NHashedString OptionTag("Option");
    static const NHashedString ActionTag("Action");
    static const NHashedString QueryTag("Query");
    static const NHashedString ProviderTag("DialogProvider");
    static const NHashedString TempSrcTag("TempSrc");
    static const NHashedString TempDestTag("TempDest");
    static const NHashedString TrueTag("True");
    static const NHashedString FalseTag("False");
    static const NHashedString TextKey("Text");
    static const NHashedString SectionKey("Section");
    static const NHashedString FileKey("File");
    static const NHashedString NameKey("Name");
    static const NHashedString NoCloseKey("NoClose");
    static const NHashedString NoStopKey("NoStop");
    static const NHashedString NoBreakKey("NoBreak");
    static const NHashedString NoLocKey("NoLoc");
    static const NHashedString DefaultKey("Default");
    static const NHashedString DeferKey("Defer");

    const NHashedString tag = definition.name;
    // Dialog and Option nodes use an explicit "File", else the name of the game's dialogue string
    // file.
    const NString fileName = definition.values.exists(FileKey) ? definition.GetKeyValue(FileKey)
                                                               : NString(NameText(GetDialogLocFile()));
    BaseNode* node = nullptr;
    // Actions, queries and TempDest nodes do not take part in the generic child build at the end.
    bool readsChildren = true;
    if (tag == DialogTag) {
        DialogNode* line = new DialogNode();
        line->text = definition.GetKeyValue(TextKey);
        line->section = definition.GetKeyValue(SectionKey);
        line->file = fileName;
        line->noClose = definition.GetKeyValueBool(NoCloseKey);
        line->noStop = definition.GetKeyValueBool(NoStopKey);
        line->noBreak = definition.GetKeyValueBool(NoBreakKey);
        line->noLoc = definition.GetKeyValueBool(NoLocKey);
        node = line;
    } else if (tag == OptionTag) {
        OptionNode* option = new OptionNode();
        option->text = definition.GetKeyValue(TextKey);
        option->section = definition.GetKeyValue(SectionKey);
        option->file = fileName;
        option->isDefault = definition.GetKeyValueBool(DefaultKey);
        node = option;
    } else if (tag == ActionTag) {
        ActionNode* action = new ActionNode();
        action->text = definition.GetKeyValue(TextKey);
        action->defer = definition.GetKeyValueBool(DeferKey);
        node = action;
        readsChildren = false;
    } else if (tag == QueryTag) {
        QueryNode* query = new QueryNode();
        // The whole definition node is kept as the condition.
        query->condition = definition;
        // Only what "True" and "False" hold takes part; the query's own
        // children stay empty.
        for (uint32_t i = 0; i < definition.children.count; ++i) {
            const NDefFileNode& branch = definition.children[i];
            // Any child that is neither "True" nor "False" is ignored. Branch nodes are parented
            // to the query, yet they are not listed in its children.
            if (branch.name == TrueTag)
                BuildInto(*this, branch, query, query->trueBranch);
            else if (branch.name == FalseTag)
                BuildInto(*this, branch, query, query->falseBranch);
        }
        node = query;
        readsChildren = false;
    } else if (tag == ProviderTag) {
        ProviderNode* root = new ProviderNode();
        root->name = definition.GetKeyValue(NameKey);
        node = root;
    } else if (tag == TempSrcTag) {
        TempSrcNode* source = new TempSrcNode();
        source->name = definition.GetKeyValue(NameKey);
        // Substitution runs at build time. A bracket span is replaced only if a consumer is
        // already linked; brace markup is expanded either way.
        SubstituteDialogVars(source->name);
        node = source;
    } else if (tag == TempDestTag) {
        TempDestNode* destination = new TempDestNode();
        destination->name = definition.GetKeyValue(NameKey);
        node = destination;
        readsChildren = false;
    } else {
        // "Event" is the component's (ReadDef keeps it); other tags make nothing.
        return nullptr;
    }
    // parent is set before the children are built, and each child is built with this node as its
    // parent.
    node->parent = parent;
    if (readsChildren)
        BuildInto(*this, definition, node, node->children);
    return node;
}

// ============================================================================
// Running
// ============================================================================

bool NDialogProviderComponent::StartDialog()
{
    // An action run during the search would otherwise delete the tree being walked.
    if (searching) {
        NLogger::Log(FormatTempString("Dialog '%s': an action may not restart its own conversation",
                                      GetLogName().c_str()));
        return false;
    }
    // This also clears the current line and the offered options of any earlier conversation.
    DeleteWorkingTree();
    // A start that finds no line must not hand the consumer the last line
    // of the previous conversation.
    text = NString();
    if (dialogTemplate == nullptr)
        return false;
    // Running on a clone leaves the template untouched, so every start begins from the same tree.
    workingTree = dialogTemplate->Clone(nullptr);
    if (workingTree->GetType() == DIALOG_NODE_PROVIDER)
        static_cast<ProviderNode*>(workingTree)->provider = this;
    // With no current line, the search starts at the root and no option is applied.
    return AdvanceDialog(-1, false, false);
}

bool NDialogProviderComponent::AdvanceDialog(int option, bool append, bool noBreak)
{
    if (searching) {
        NLogger::Log(FormatTempString("Dialog '%s': an action may not advance its own conversation",
                                      GetLogName().c_str()));
        return false;
    }
    if (workingTree == nullptr)
        return false;
    // A depth of zero marks a top-level advance. Recursive NoStop calls keep the counters, so both
    // bounds cover the whole advance.
    if (noStopDepth == 0) {
        templateInsertions = 0;
        insertionLimitLogged = false;
        joinedLines.setSize(0);
    }

    BaseNode* found = workingTree;
    // An option is applied only when options were offered. The search then starts at the current
    // line, which the search itself steps past.
    if (currentLine != nullptr) {
        if (option >= 0 && options.count > 0)
            ApplyOption(option);
        found = currentLine;
    }
    // The options are cleared before the search, so only those reached on the way are offered with
    // the new line.
    options.setSize(0);
    defaultOption = 0;

    searching = true;
    const bool foundLine = FindNextDialogNode(found);
    searching = false;
    // A failed search leaves text as it was and clears the current line.
    if (!foundLine) {
        currentLine = nullptr;
        return false;
    }
    // Returning false here leaves text alone, and the caller keeps its NoStop line current.
    if (noStopDepth > 0) {
        for (uint32_t i = 0; i < joinedLines.count; ++i) {
            if (joinedLines[i] == found)
                return false;
        }
    }

    // The search returns only dialog-type nodes, so this cast holds.
    DialogNode* line = static_cast<DialogNode*>(found);
    currentLine = line;
    if (workingTree->GetType() == DIALOG_NODE_PROVIDER)
        name = static_cast<ProviderNode*>(workingTree)->name;
    // With NoLoc the stored text is shown as it is; otherwise it is the key looked up in the
    // line's file and section.
    NString lineText = line->noLoc ? line->text
                                   : NLocMgr::GetInstance()->GetString(NHashedString(line->file.c_str()),
                                                                       NHashedString(line->section.c_str()),
                                                                       NHashedString(line->text.c_str()));
    SubstituteDialogVars(lineText);
    // Glyphs made by the substitution may hold zero bytes: the plain runs
    // between them are edited, never the whole text at once.
    if (FindOutsideGlyphs(lineText, "\\n", 0) >= 0)
        lineText = TransformPlainRuns(lineText, &NString::UnescapeNewlines);
    if (FindOutsideGlyphs(lineText, "<img>", 0) >= 0)
        lineText = TransformPlainRuns(lineText, &NString::ParseImageMarkup);

    // When appending, an empty line adds nothing, not even the break. For example, "Hello"
    // followed by "World" gives "Hello\nWorld" unless noBreak is set.
    if (!append) {
        text = lineText;
    } else if (!lineText.IsEmpty()) {
        if (!noBreak)
            text += "\n";
        text += lineText;
    }

    // A line without NoStop ends the advance here.
    if (!line->noStop)
        return true;
    // The line is recorded before the recursion, so a search that comes back round to it is
    // caught.
    joinedLines.push(line);
    // At depth 64 joining stops: the text built so far stays, and this line stays current.
    if (noStopDepth >= kMaxNoStopChain) {
        NLogger::Log(FormatTempString("Dialog '%s': more than %u lines joined with NoStop; the text ends there",
                                      GetLogName().c_str(), kMaxNoStopChain));
        return true;
    }
    ++noStopDepth;
    // The next line is joined using this line's NoBreak.
    const bool joined = AdvanceDialog(-1, true, line->noBreak);
    --noStopDepth;
    // A NoStop line with nothing after it is still a line: it stays current,
    // so that the conversation shows it and then ends.
    if (!joined)
        currentLine = line;
    return true;
}

bool NDialogProviderComponent::FindNextDialogNode(BaseNode*& node)
{
    // Consumed nodes are deleted only after OnTraversed has returned the node to continue from.
    BaseNode* at = node;
    while (at != nullptr) {
        bool consumed = false;
        BaseNode* next = at->OnTraversed(consumed);
        if (consumed) {
            delete at;
            at = next;
            continue;
        }
        // The current line is skipped, so a search that starts from it moves on to the next line.
        if (at->GetType() == DIALOG_NODE_DIALOG && at != currentLine) {
            node = at;
            return true;
        }
        // The search is depth-first: it enters the first searchable child, else it moves to the
        // next sibling, climbing as needed.
        BaseNode* child = at->TraverseChildren() ? FirstSearchableChild(at, 0) : nullptr;
        at = child != nullptr ? child : NextSiblingStart(at, at->parent);
    }
    node = nullptr;
    return false;
}

bool NDialogProviderComponent::FindNextSibling(BaseNode*& node, BaseNode* parent)
{
    // When no sibling is left at any level, node becomes null.
    node = NextSiblingStart(node, parent);
    if (node == nullptr)
        return false;
    return FindNextDialogNode(node);
}

void NDialogProviderComponent::ApplyOption(int option)
{
    // Every offered node leaves the tree, and its entry is nulled, so a second call does nothing.
    // For example, with three options and option 1 chosen, options 0 and 2 are detached and
    // deleted, and option 1's children go under the current line. An option out of range applies
    // none of them.
    for (uint32_t i = 0; i < options.count; ++i) {
        BaseNode* node = options[i].node;
        if (node == nullptr)
            continue;
        if (int(i) == option) {
            NEntity* entity = GetOwner();
            // The snapshot is restored only when the owner has a data component and the node is an
            // Option node.
            NDataComponent* data = entity != nullptr ? entity->GetComponent<NDataComponent>() : nullptr;
            if (data != nullptr && node->GetType() == DIALOG_NODE_OPTION)
                data->data = static_cast<OptionNode*>(node)->snapshot;
            node->Detach();
            // The children are appended at the end of the current line's children, so the search
            // from that line enters them next.
            currentLine->InsertChildren(currentLine->children.count, node->children);
            // The option node no longer lists the moved children when it is deleted.
            node->children.setSize(0);
        } else {
            node->Detach();
        }
        delete node;
        options[i].node = nullptr;
    }
}

void NDialogProviderComponent::AddOption(const NString& label, BaseNode* node)
{
    DialogOption entry;
    entry.text = label;
    entry.node = node;
    options.push(entry);
}

bool NDialogProviderComponent::IsOffered(const BaseNode* node) const
{
    // Nodes are matched by pointer, not by content.
    for (uint32_t i = 0; i < options.count; ++i) {
        if (options[i].node == node)
            return true;
    }
    return false;
}

bool NDialogProviderComponent::CanClose() const
{
    // Only a current line marked NoClose blocks closing.
    return currentLine == nullptr || !currentLine->noClose;
}

void NDialogProviderComponent::DeleteDialogTrees()
{
    // Deleting the trees is refused during a search, for the same reason as in StartDialog.
    if (searching) {
        NLogger::Log(FormatTempString("Dialog '%s': an action may not delete its own conversation",
                                      GetLogName().c_str()));
        return;
    }
    delete dialogTemplate;
    dialogTemplate = nullptr;
    DeleteWorkingTree();
}

void NDialogProviderComponent::DeleteWorkingTree()
{
    delete workingTree;
    workingTree = nullptr;
    // currentLine pointed into the deleted tree, so it is cleared along with the options.
    currentLine = nullptr;
    options.setSize(0);
    defaultOption = 0;
}

bool NDialogProviderComponent::CountTemplateInsertion(const NString& templateName)
{
    // With a bound of 256, the 257th call in one advance returns false and logs; later calls
    // return false silently until the next top-level advance.
    if (templateInsertions < kMaxTemplateInsertionsPerAdvance) {
        ++templateInsertions;
        return true;
    }
    if (!insertionLimitLogged) {
        insertionLimitLogged = true;
        NLogger::Log(FormatTempString("Dialog '%s': template '%s' passes %u insertions in one step; nothing more is "
                                      "inserted",
                                      GetLogName().c_str(), templateName.c_str(), kMaxTemplateInsertionsPerAdvance));
    }
    return false;
}
