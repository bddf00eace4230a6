#pragma once
// The nodes of a conversation tree. A provider builds one tree (its template)
// from the "DialogProvider" node of an entity definition and runs every
// conversation on a clone of it, because running consumes nodes: actions,
// queries and template references take themselves out of the working tree
// when the search meets them, and the options not chosen are pruned.
//
//     DialogProvider  Name="Baker"
//       Dialog  Text="Hello" Section="NPC (Baker)"        one line
//       Option  Text="Buy" Section="NPC (Baker)"          offered with the next line
//         Action  Text="give Player bread"                 what choosing it leads to
//       Dialog  Text="Bye" Section="NPC (Baker)"
//
// Flag keys ("NoClose", "NoStop", "NoBreak", "NoLoc", "Default", "Defer") are
// on only for the value "true" in any letter case.
//
// A node owns its children (a query also its two branches); the parent
// pointer never owns. Deleting a node deletes its whole subtree, without
// recursion, so a tree of any depth can go.

#include "engine/entities/GenericData.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

class NDialogProviderComponent;
class ProviderNode;

// The kind numbers GetType answers.
enum DialogNodeType : int {
    DIALOG_NODE_BASE = 0,
    DIALOG_NODE_ACTION = 1,
    DIALOG_NODE_OPTION = 2,
    DIALOG_NODE_QUERY = 3,
    DIALOG_NODE_DIALOG = 4,
    DIALOG_NODE_PROVIDER = 5,
    DIALOG_NODE_TEMPSRC = 6,
    DIALOG_NODE_TEMPDEST = 7,
};

class BaseNode {
public:
    BaseNode();
    virtual ~BaseNode();
    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // The provider that runs the tree: asked of the parent, null at the top.
    virtual NDialogProviderComponent* GetProvider();
    // The tree's root provider node: asked of the parent, null at the top.
    virtual ProviderNode* GetProviderNode();
    virtual int GetType() const;
    // Called when the search reaches the node. Answers the node the search
    // goes on with and sets consumed when the node took itself out of the
    // tree (the search then deletes it). The base answers itself.
    virtual BaseNode* OnTraversed(bool& consumed);
    // Whether the search may enter the node as a child or sibling.
    virtual bool Traverse() const;
    // Whether the search may descend into the children.
    virtual bool TraverseChildren() const;
    // A deep copy under newParent.
    virtual BaseNode* Clone(BaseNode* newParent) const;

    // Position of child among the children, or -1.
    int IndexOfChild(const BaseNode* child) const;
    // Inserts the nodes at index onwards, in order, as children of this node.
    void InsertChildren(uint32_t index, const NUtilVector<BaseNode*>& nodes);
    // Takes the node out of its parent's children and hands back where it
    // stood, or -1 without a parent. The parent pointer stays.
    int Detach();

    BaseNode* parent;
    NUtilVector<BaseNode*> children;

protected:
    // The end of every Clone: puts copy under newParent and clones every
    // child under copy, in order.
    BaseNode* FinishClone(BaseNode* copy, BaseNode* newParent) const;
    // The common end of the consuming kinds: the node's own children go in
    // at position, the node gives up all it held, and the search goes on at
    // what now stands there, or at the parent when that is past the end (the
    // parent's children are then searched from the first one again).
    BaseNode* Splice(int position, bool& consumed);
    // Moves every node that this node owns onto pending and empties the
    // lists, so that deleting the node deletes nothing else.
    virtual void ReleaseOwnedNodes(NUtilVector<BaseNode*>& pending);

    // Deletes every node of the list with its subtree and empties the list.
    static void DeleteNodes(NUtilVector<BaseNode*>& nodes);
};

// A command line for the logic core, run when reached or, deferred, when
// the conversation closes.
class ActionNode : public BaseNode {
public:
    ActionNode();
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    BaseNode* Clone(BaseNode* newParent) const override;

    NString text;
    bool defer;
};

// One choice, offered with the next line the search finds after it. Its
// children are what follows when it is chosen; the search never enters them
// before.
class OptionNode : public BaseNode {
public:
    OptionNode();
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    bool TraverseChildren() const override;
    // The copy starts with an empty snapshot.
    BaseNode* Clone(BaseNode* newParent) const override;

    // The label's localisation key.
    NString text;
    NString section;
    NString file;
    bool isDefault;
    // The provider entity's data as it was when the search reached the
    // option; put back when the option is chosen.
    NUtilMap<GenericData, NHashedString> snapshot;
};

// A condition and two branches; when reached, the chosen branch takes the
// query's place in the tree.
class QueryNode : public BaseNode {
public:
    QueryNode();
    ~QueryNode() override;
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    BaseNode* Clone(BaseNode* newParent) const override;

    // The whole "Query" definition node, as the logic core's query reader
    // takes it.
    NDefFileNode condition;
    NUtilVector<BaseNode*> trueBranch;
    NUtilVector<BaseNode*> falseBranch;

protected:
    void ReleaseOwnedNodes(NUtilVector<BaseNode*>& pending) override;
};

// One line of dialogue: a localisation key, or under noLoc the line itself.
class DialogNode : public BaseNode {
public:
    DialogNode();
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    BaseNode* Clone(BaseNode* newParent) const override;

    NString text;
    NString section;
    NString file;
    // The player may not dismiss the conversation on this line.
    bool noClose;
    // The next line is fetched at once and appended to this one ...
    bool noStop;
    // ... on the same line instead of after a line break.
    bool noBreak;
    bool noLoc;
};

// The root of a tree. The working copy's root knows its provider; a copy
// without one (a provider node nested in a tree) asks its parent.
class ProviderNode : public BaseNode {
public:
    ProviderNode();
    NDialogProviderComponent* GetProvider() override;
    ProviderNode* GetProviderNode() override;
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    // The copy has no provider.
    BaseNode* Clone(BaseNode* newParent) const override;

    NString name;
    NDialogProviderComponent* provider;
};

// A named template body; the search never enters it.
class TempSrcNode : public BaseNode {
public:
    TempSrcNode();
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    bool Traverse() const override;
    bool TraverseChildren() const override;
    BaseNode* Clone(BaseNode* newParent) const override;

    NString name;
};

// Where copies of the root's template of that name go when it is reached.
class TempDestNode : public BaseNode {
public:
    TempDestNode();
    int GetType() const override;
    BaseNode* OnTraversed(bool& consumed) override;
    BaseNode* Clone(BaseNode* newParent) const override;

    NString name;
};

// One entry of a provider's option list: the label, localised and
// substituted, and the option node it came from (not owned).
struct DialogOption {
    NString text;
    BaseNode* node = nullptr;
};
