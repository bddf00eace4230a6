// The conversation tree's nodes: ownership, cloning, and what each kind does
// when the search reaches it.

#include "engine/dialogue/DialogNodes.h"

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Without a provider the action or query runs with an empty source handle.
NHandle HandleOf(const NDialogProviderComponent* provider)
{
    return provider != nullptr ? provider->GetHandle() : NHandle();
}

// The consumer handle serves as the destination of actions and queries and as the home of deferred
// actions; it is empty without a provider.
NHandle ConsumerOf(const NDialogProviderComponent* provider)
{
    return provider != nullptr ? provider->consumer : NHandle();
}

void Substitute(NDialogProviderComponent* provider, NString& text)
{
    if (provider != nullptr)
        provider->SubstituteDialogVars(text);
}

NDataComponent* DataOf(NDialogProviderComponent* provider)
{
    // Null when the provider, its owner entity or that entity's data component is missing; an
    // option then keeps an empty snapshot.
    NEntity* entity = provider != nullptr ? provider->GetOwner() : nullptr;
    return entity != nullptr ? entity->GetComponent<NDataComponent>() : nullptr;
}

// Substitutes the value of every "Text" key of the node and its descendants.
void SubstituteConditionTexts(NDialogProviderComponent* provider, NDefFileNode& node)
{
    static const NHashedString TextKey("Text");
    // Only the "Text" value of each node is substituted, and the recursion goes as deep as the
    // condition's own nesting.
    if (NUtilMapNode<NString, NHashedString>* entry = node.values.findDeleteNode(TextKey))
        Substitute(provider, entry->value);
    for (uint32_t i = 0; i < node.children.count; ++i)
        SubstituteConditionTexts(provider, node.children[i]);
}

// Moves the nodes of a branch list into parent at position, in order.
void InsertBranch(BaseNode* parent, int position, NUtilVector<BaseNode*>& branch)
{
    parent->InsertChildren(uint32_t(position), branch);
    // Emptying the list hands ownership to parent, so the query's destructor and ReleaseOwnedNodes
    // cannot delete nodes that now live in the tree.
    branch.setSize(0);
}

}  // namespace

// ============================================================================
// BaseNode
// ============================================================================

BaseNode::BaseNode() : parent(nullptr) {}

BaseNode::~BaseNode()
{
    // Every child subtree goes through the stack-based DeleteNodes, so a deep tree never recurses
    // through destructors.
    DeleteNodes(children);
}

NDialogProviderComponent* BaseNode::GetProvider()
{
    // The call climbs until a ProviderNode that holds a provider answers; a tree with no provider
    // at its top answers null.
    return parent != nullptr ? parent->GetProvider() : nullptr;
}

ProviderNode* BaseNode::GetProviderNode()
{
    return parent != nullptr ? parent->GetProviderNode() : nullptr;
}

int BaseNode::GetType() const { return DIALOG_NODE_BASE; }
// The base kinds stay in the tree and leave consumed untouched.
BaseNode* BaseNode::OnTraversed(bool&) { return this; }
bool BaseNode::Traverse() const { return true; }
bool BaseNode::TraverseChildren() const { return true; }

BaseNode* BaseNode::Clone(BaseNode* newParent) const
{
    BaseNode* copy = new BaseNode();
    return FinishClone(copy, newParent);
}

int BaseNode::IndexOfChild(const BaseNode* child) const
{
    for (uint32_t i = 0; i < children.count; ++i) {
        if (children[i] == child)
            return int(i);
    }
    return -1;
}

void BaseNode::InsertChildren(uint32_t index, const NUtilVector<BaseNode*>& nodes)
{
    for (uint32_t i = 0; i < nodes.count; ++i) {
        nodes[i]->parent = this;
        // Adding i keeps the order: nodes [a, b] inserted at 2 land at 2 and 3. The nodes stay in
        // whatever list held them before, so each caller empties that list itself.
        children.insert(nodes[i], index + i);
    }
}

BaseNode* BaseNode::FinishClone(BaseNode* copy, BaseNode* newParent) const
{
    copy->parent = newParent;
    // Unlike deletion, cloning recurses once per level of depth.
    for (uint32_t i = 0; i < children.count; ++i)
        copy->children.push(children[i]->Clone(copy));
    return copy;
}

int BaseNode::Detach()
{
    if (parent == nullptr)
        return -1;
    // The parent pointer survives the detach, so callers can still reach the parent and the
    // provider afterwards and can splice into it.
    const int position = parent->IndexOfChild(this);
    if (position >= 0)
        parent->children.erase(uint32_t(position), 1);
    return position;
}

BaseNode* BaseNode::Splice(int position, bool& consumed)
{
    BaseNode* home = parent;
    // This needs a parent; every caller returns early without one. For example, with parent
    // children [A, X, B] and X at 1 holding [c1, c2], the result is [A, c1, c2, B] and the search
    // goes on at c1.
    home->InsertChildren(uint32_t(position), children);
    children.setSize(0);
    consumed = true;
    // If the node was last and had no children, the position equals the parent's child count, so
    // the parent is answered.
    if (uint32_t(position) < home->children.count)
        return home->children[uint32_t(position)];
    return home;
}

void BaseNode::ReleaseOwnedNodes(NUtilVector<BaseNode*>& pending)
{
    for (uint32_t i = 0; i < children.count; ++i)
        pending.push(children[i]);
    // Emptying the list is what lets the delete of this node leave its former children to the
    // stack.
    children.setSize(0);
}

void BaseNode::DeleteNodes(NUtilVector<BaseNode*>& nodes)
{
    // A stack of nodes still to delete, so that depth costs no recursion.
    NUtilVector<BaseNode*> pending;
    pending.copyFrom(nodes);
    nodes.setSize(0);
    while (pending.count > 0) {
        // Nodes come off the stack last in, first out, and each one's owned nodes are pushed
        // before it is deleted, so its destructor finds empty lists.
        BaseNode* node = pending[pending.count - 1];
        pending.pop();
        node->ReleaseOwnedNodes(pending);
        delete node;
    }
}

// ============================================================================
// ActionNode
// ============================================================================

ActionNode::ActionNode() : defer(false) {}

int ActionNode::GetType() const { return DIALOG_NODE_ACTION; }

BaseNode* ActionNode::OnTraversed(bool& consumed)
{
    // Without a parent, the root case, nothing runs and the node is not consumed.
    if (parent == nullptr)
        return this;
    NDialogProviderComponent* provider = GetProvider();
    // Substitution rewrites text in the working copy before it is run or deferred, so variables
    // take their values at the moment the search reaches the action.
    Substitute(provider, text);
    // The node leaves its parent's children before the command runs, so nothing the command does
    // to the tree can meet this node again.
    const int position = Detach();
    if (!defer) {
        // The search holds this tree and its speaker: a room swap waits.
        NScriptRunnerScope running;
        NLogicCore::RunAction(text, HandleOf(provider), ConsumerOf(provider));
    } else if (NDialogConsumerComponent* listener = FindComponent<NDialogConsumerComponent>(ConsumerOf(provider))) {
        // The command runs only when the consumer closes the conversation, after its "OnClosed"
        // event.
        listener->deferredActions.push(text);
    } else {
        NLogger::Log(FormatTempString("Dialog '%s': no consumer is linked; the deferred action '%s' is dropped",
                                      provider != nullptr ? provider->GetLogName().c_str() : "", text.c_str()));
    }
    return Splice(position, consumed);
}

BaseNode* ActionNode::Clone(BaseNode* newParent) const
{
    ActionNode* copy = new ActionNode();
    copy->text = text;
    copy->defer = defer;
    return FinishClone(copy, newParent);
}

// ============================================================================
// OptionNode
// ============================================================================

OptionNode::OptionNode() : isDefault(false) {}

int OptionNode::GetType() const { return DIALOG_NODE_OPTION; }
bool OptionNode::TraverseChildren() const { return false; }

BaseNode* OptionNode::OnTraversed(bool&)
{
    NDialogProviderComponent* provider = GetProvider();
    // A search that comes back through the parent meets an offered option a
    // second time; it stays one entry, holding the data of its first visit.
    if (provider == nullptr || provider->IsOffered(this))
        return this;
    // The key is substituted first, then localised by file, section and key, then substituted
    // again, so both the key and the translated label can carry variables.
    Substitute(provider, text);
    NString label = NLocMgr::GetInstance()->GetString(NHashedString(file.c_str()), NHashedString(section.c_str()),
                                                      NHashedString(text.c_str()));
    provider->SubstituteDialogVars(label);
    provider->AddOption(label, this);
    if (isDefault)
        provider->defaultOption = int(provider->options.count) - 1;
    // The previous snapshot is cleared first, so without a data component the snapshot stays empty
    // and does not carry over a stale one.
    snapshot.clear();
    if (NDataComponent* data = DataOf(provider))
        snapshot = data->data;
    // The option stays in the tree unconsumed; since TraverseChildren is false, its children wait
    // until it is chosen.
    return this;
}

BaseNode* OptionNode::Clone(BaseNode* newParent) const
{
    OptionNode* copy = new OptionNode();
    copy->text = text;
    copy->section = section;
    copy->file = file;
    copy->isDefault = isDefault;
    return FinishClone(copy, newParent);
}

// ============================================================================
// QueryNode
// ============================================================================

QueryNode::QueryNode() = default;

QueryNode::~QueryNode()
{
    DeleteNodes(trueBranch);
    DeleteNodes(falseBranch);
}

int QueryNode::GetType() const { return DIALOG_NODE_QUERY; }

BaseNode* QueryNode::OnTraversed(bool& consumed)
{
    if (parent == nullptr)
        return this;
    NDialogProviderComponent* provider = GetProvider();
    // Substitution is done on a copy, so the node's condition keeps the text as it was read.
    NDefFileNode judged(condition);
    SubstituteConditionTexts(provider, judged);
    const int position = Detach();
    const bool holds = NLogicCore::EvaluateQuery(judged, HandleOf(provider), ConsumerOf(provider));
    // For example, parent [A, Q, B] with a true branch [t1, t2] that holds becomes [A, t1, t2, B].
    InsertBranch(parent, position, holds ? trueBranch : falseBranch);
    DeleteNodes(holds ? falseBranch : trueBranch);
    // The query's own children are deleted rather than spliced, so Splice inserts nothing and the
    // search goes on at the branch's first node. If the branch is empty and the query was last, it
    // goes on at the parent.
    DeleteNodes(children);
    return Splice(position, consumed);
}

BaseNode* QueryNode::Clone(BaseNode* newParent) const
{
    QueryNode* copy = new QueryNode();
    copy->condition = condition;
    // Branch copies point to the query until InsertBranch moves them, and InsertChildren then
    // re-parents them.
    for (uint32_t i = 0; i < trueBranch.count; ++i)
        copy->trueBranch.push(trueBranch[i]->Clone(copy));
    for (uint32_t i = 0; i < falseBranch.count; ++i)
        copy->falseBranch.push(falseBranch[i]->Clone(copy));
    return FinishClone(copy, newParent);
}

void QueryNode::ReleaseOwnedNodes(NUtilVector<BaseNode*>& pending)
{
    BaseNode::ReleaseOwnedNodes(pending);
    for (uint32_t i = 0; i < trueBranch.count; ++i)
        pending.push(trueBranch[i]);
    for (uint32_t i = 0; i < falseBranch.count; ++i)
        pending.push(falseBranch[i]);
    trueBranch.setSize(0);
    falseBranch.setSize(0);
}

// ============================================================================
// DialogNode
// ============================================================================

DialogNode::DialogNode() : noClose(false), noStop(false), noBreak(false), noLoc(false) {}

int DialogNode::GetType() const { return DIALOG_NODE_DIALOG; }

BaseNode* DialogNode::OnTraversed(bool&)
{
    // Only the text is substituted in place; the line stays in the tree unconsumed.
    Substitute(GetProvider(), text);
    return this;
}

BaseNode* DialogNode::Clone(BaseNode* newParent) const
{
    DialogNode* copy = new DialogNode();
    copy->text = text;
    copy->section = section;
    copy->file = file;
    copy->noClose = noClose;
    copy->noStop = noStop;
    copy->noBreak = noBreak;
    copy->noLoc = noLoc;
    return FinishClone(copy, newParent);
}

// ============================================================================
// ProviderNode
// ============================================================================

ProviderNode::ProviderNode() : provider(nullptr) {}

NDialogProviderComponent* ProviderNode::GetProvider()
{
    return provider != nullptr ? provider : BaseNode::GetProvider();
}

// A nested provider node answers itself, so template lookups below it use its own children and not
// those of the outer root.
ProviderNode* ProviderNode::GetProviderNode() { return this; }
int ProviderNode::GetType() const { return DIALOG_NODE_PROVIDER; }

BaseNode* ProviderNode::OnTraversed(bool&)
{
    Substitute(GetProvider(), name);
    return this;
}

BaseNode* ProviderNode::Clone(BaseNode* newParent) const
{
    ProviderNode* copy = new ProviderNode();
    copy->name = name;
    return FinishClone(copy, newParent);
}

// ============================================================================
// TempSrcNode
// ============================================================================

TempSrcNode::TempSrcNode() = default;

int TempSrcNode::GetType() const { return DIALOG_NODE_TEMPSRC; }
// A template body is never entered as a sibling or child, so its nodes run only through the copies
// that a TempDestNode inserts.
bool TempSrcNode::Traverse() const { return false; }
bool TempSrcNode::TraverseChildren() const { return false; }

BaseNode* TempSrcNode::OnTraversed(bool&)
{
    Substitute(GetProvider(), name);
    return this;
}

BaseNode* TempSrcNode::Clone(BaseNode* newParent) const
{
    TempSrcNode* copy = new TempSrcNode();
    copy->name = name;
    return FinishClone(copy, newParent);
}

// ============================================================================
// TempDestNode
// ============================================================================

TempDestNode::TempDestNode() = default;

int TempDestNode::GetType() const { return DIALOG_NODE_TEMPDEST; }

BaseNode* TempDestNode::OnTraversed(bool& consumed)
{
    if (parent == nullptr)
        return this;
    NDialogProviderComponent* provider = GetProvider();
    Substitute(provider, name);
    // The nearest enclosing ProviderNode is used, which is the one whose direct children hold the
    // templates.
    const ProviderNode* root = GetProviderNode();
    const int position = Detach();

    const TempSrcNode* source = nullptr;
    // Only the root's direct children are searched, and the first template whose name matches
    // wins.
    for (uint32_t i = 0; root != nullptr && i < root->children.count && source == nullptr; ++i) {
        const BaseNode* child = root->children[i];
        if (child->GetType() == DIALOG_NODE_TEMPSRC && static_cast<const TempSrcNode*>(child)->name == name)
            source = static_cast<const TempSrcNode*>(child);
    }
    // A name no template bears inserts nothing; so does a template past the
    // advance's bound.
    if (source != nullptr && provider != nullptr && provider->CountTemplateInsertion(name)) {
        NUtilVector<BaseNode*> copies;
        for (uint32_t i = 0; i < source->children.count; ++i)
            copies.push(source->children[i]->Clone(parent));
        parent->InsertChildren(uint32_t(position), copies);
    }
    // The reference node's own children are discarded and do not take its place.
    DeleteNodes(children);
    return Splice(position, consumed);
}

BaseNode* TempDestNode::Clone(BaseNode* newParent) const
{
    TempDestNode* copy = new TempDestNode();
    copy->name = name;
    return FinishClone(copy, newParent);
}
