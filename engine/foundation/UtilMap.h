// NUtilMap<V, K>: the engine's ordered map, an AVL tree of NUtilMapNode<V, K>.
// Note the parameter order: value type first, key type second
// (NUtilMap<NComponent*, NHashedString> maps names to components).
//
// Keys are ordered by the key type's own < and ==: integers and enumerations by value,
// pointers by address, NHashedString by its id as a signed 32-bit integer (not
// alphabetically), NString byte-wise (strcmp).
//
// Nodes never move in memory while they live: removal relinks the replacement node
// instead of copying keys and values, so an iterator on any other element survives
// removeAndStepBack. Any other insert or remove invalidates iterators.
//
// Each node caches the heights of its two subtrees (edges + 1, 0 for no child). They
// are kept exact after every insert and remove, so balance() decides its rotations on
// true heights without walking the whole tree.
//
// Iteration:
//     for (NUtilMapIter<V, K> it(map); it.isValid(); it.next())
//         use(it.current->key, it.current->value);
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

template <typename V, typename K> class NUtilMap;
template <typename V, typename K> class NUtilMapIter;

template <typename K>
inline bool NUtilMapKeyLess(const K& a, const K& b)
{
    if constexpr (std::is_pointer_v<K>)
        return std::less<K>()(a, b);
    else
        return a < b;
}

template <typename K, typename V>
struct NPair
{
    K key{};
    V value{};

    NPair() = default;
    NPair(const K& key, const V& value) : key(key), value(value) {}
};

template <typename V, typename K>
class NUtilMapNode : public NPair<K, V>
{
public:
    NUtilMapNode* left = nullptr;
    NUtilMapNode* right = nullptr;
    NUtilMapNode* parent = nullptr;
    int32_t leftHeight = 0;
    int32_t rightHeight = 0;

    NUtilMapNode(const K& key, const V& value, NUtilMapNode* parent)
        : NPair<K, V>(key, value), parent(parent)
    {
    }
    NUtilMapNode(const NUtilMapNode&) = delete;
    NUtilMapNode& operator=(const NUtilMapNode&) = delete;
    // Subtrees go first; the key and value follow with the base.
    ~NUtilMapNode()
    {
        delete left;
        delete right;
    }

    // Iterator place markers: before the first element and past the last one.
    static NUtilMapNode* beforeFirst() { return reinterpret_cast<NUtilMapNode*>(~uintptr_t(0)); }
    static NUtilMapNode* pastLast() { return reinterpret_cast<NUtilMapNode*>(~uintptr_t(0) - 1); }

    NUtilMapNode* find(const K& key)
    {
        NUtilMapNode* node = this;
        while (node != nullptr)
        {
            if (key == node->key)
                return node;
            node = NUtilMapKeyLess(key, node->key) ? node->left : node->right;
        }
        return nullptr;
    }

    bool exists(const K& key) const
    {
        if (key == this->key)
            return true;
        const NUtilMapNode* child = NUtilMapKeyLess(key, this->key) ? left : right;
        return child != nullptr && child->exists(key);
    }

    // Inserts into this subtree (an existing key takes the new value) and returns the
    // subtree's new root.
    NUtilMapNode* insert(const V& value, const K& key)
    {
        if (key == this->key)
        {
            this->value = value;
        }
        else if (NUtilMapKeyLess(key, this->key))
        {
            if (left != nullptr)
                left = left->insert(value, key);
            else
                left = new NUtilMapNode(key, value, this);
        }
        else
        {
            if (right != nullptr)
                right = right->insert(value, key);
            else
                right = new NUtilMapNode(key, value, this);
        }
        return balance();
    }

    // One AVL step on this node; returns the root of the (possibly rotated) subtree.
    // The children's cached heights are exact here, so only this node's are refreshed.
    NUtilMapNode* balance()
    {
        updateHeights();
        const int32_t difference = rightHeight - leftHeight;
        if (difference == 2)
        {
            const int32_t rightDifference = right->rightHeight - right->leftHeight;
            if (rightDifference == -1)
            {
                right = right->rotateright();
                return rotateleft();
            }
            if (rightDifference == 0 || rightDifference == 1)
                return rotateleft();
        }
        else if (difference == -2)
        {
            const int32_t leftDifference = left->rightHeight - left->leftHeight;
            if (leftDifference == 1)
            {
                left = left->rotateleft();
                return rotateright();
            }
            if (leftDifference == 0 || leftDifference == -1)
                return rotateright();
        }
        return this;
    }

    NUtilMapNode* rotateleft() { return rotate(&NUtilMapNode::right, &NUtilMapNode::left); }
    NUtilMapNode* rotateright() { return rotate(&NUtilMapNode::left, &NUtilMapNode::right); }

    // Recomputes the cached heights of this whole subtree; returns its height in edges.
    int32_t HACK_calcheights()
    {
        leftHeight = left != nullptr ? left->HACK_calcheights() + 1 : 0;
        rightHeight = right != nullptr ? right->HACK_calcheights() + 1 : 0;
        return leftHeight > rightHeight ? leftHeight : rightHeight;
    }

    // In-order successor, or pastLast() after the last node.
    NUtilMapNode* next()
    {
        if (right != nullptr)
            return right->leftmost();
        for (NUtilMapNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
        {
            if (NUtilMapKeyLess(this->key, ancestor->key))
                return ancestor;
        }
        return pastLast();
    }

    NUtilMapNode* leftmost()
    {
        NUtilMapNode* node = this;
        while (node->left != nullptr)
            node = node->left;
        return node;
    }

    NUtilMapNode* rightmost()
    {
        NUtilMapNode* node = this;
        while (node->right != nullptr)
            node = node->right;
        return node;
    }

    // Points parent's link to child at replacement instead; nothing for a null
    // parent (child was the root) or a link that does not hold child.
    static void replaceChild(NUtilMapNode* parent, NUtilMapNode* child, NUtilMapNode* replacement)
    {
        if (parent == nullptr)
            return;
        if (parent->left == child)
            parent->left = replacement;
        else if (parent->right == child)
            parent->right = replacement;
    }

private:
    // One rotation, both directions: the child on the lifted side takes this
    // node's place and this node becomes its child on the other side.
    // rotateleft lifts the right child, rotateright the left one.
    NUtilMapNode* rotate(NUtilMapNode* NUtilMapNode::*lifted, NUtilMapNode* NUtilMapNode::*other)
    {
        NUtilMapNode* pivot = this->*lifted;
        if (pivot == nullptr)
            return this;
        NUtilMapNode* oldParent = parent;
        pivot->parent = oldParent;
        parent = pivot;
        this->*lifted = pivot->*other;
        if (this->*lifted != nullptr)
            (this->*lifted)->parent = this;
        pivot->*other = this;
        replaceChild(oldParent, this, pivot);
        updateHeights();
        pivot->updateHeights();
        return pivot;
    }

    int32_t height() const { return leftHeight > rightHeight ? leftHeight : rightHeight; }

    void updateHeights()
    {
        leftHeight = left != nullptr ? left->height() + 1 : 0;
        rightHeight = right != nullptr ? right->height() + 1 : 0;
    }
};

template <typename V, typename K>
class NUtilMapIter
{
public:
    using Node = NUtilMapNode<V, K>;

    // A node, beforeFirst(), pastLast(), or null when made on an empty map.
    Node* current = nullptr;
    const NUtilMap<V, K>* map = nullptr;

    NUtilMapIter() = default;
    // Starts on the smallest key (null current for an empty map).
    explicit NUtilMapIter(const NUtilMap<V, K>& walked)
        : current(walked.root != nullptr ? walked.root->leftmost() : nullptr), map(&walked)
    {
    }

    bool isValid() const
    {
        return current != nullptr && current != Node::beforeFirst() && current != Node::pastLast();
    }

    void next()
    {
        if (current == nullptr || current == Node::pastLast())
            return;
        if (current == Node::beforeFirst())
        {
            if (map != nullptr && map->root != nullptr)
                current = map->root->leftmost();
            return;
        }
        current = current->next();
    }

    void prev()
    {
        if (current == nullptr || current == Node::beforeFirst())
            return;
        if (current == Node::pastLast())
        {
            if (map != nullptr && map->root != nullptr)
                current = map->root->rightmost();
            return;
        }
        if (current->left != nullptr)
        {
            current = current->left->rightmost();
            return;
        }
        for (Node* ancestor = current->parent; ancestor != nullptr; ancestor = ancestor->parent)
        {
            if (NUtilMapKeyLess(ancestor->key, current->key))
            {
                current = ancestor;
                return;
            }
        }
        current = Node::beforeFirst();
    }
};

template <typename V, typename K>
class NUtilMap
{
public:
    using Node = NUtilMapNode<V, K>;

    uint32_t count = 0;
    Node* root = nullptr;

    NUtilMap() = default;
    NUtilMap(const NUtilMap& other) { CopyDataFrom(other); }
    NUtilMap& operator=(const NUtilMap& other)
    {
        if (&other != this)
        {
            clear();
            CopyDataFrom(other);
        }
        return *this;
    }
    ~NUtilMap() { clear(); }

    // Stores value under key; an existing key takes the new value.
    void insert(const V& value, const K& key)
    {
        if (root == nullptr)
        {
            root = new Node(key, value, nullptr);
            ++count;
            return;
        }
        if (root->find(key) == nullptr)
            ++count;
        root = root->insert(value, key);
    }

    // A missing key is inserted with a default value first.
    V& operator[](const K& key)
    {
        if (root != nullptr)
        {
            if (Node* node = root->find(key))
                return node->value;
        }
        insert(V(), key);
        return root->find(key)->value;
    }

    // A missing key answers DummyConst, one default value shared by every map of this
    // type; nothing is inserted.
    const V& operator[](const K& key) const
    {
        static const V DummyConst{};
        if (root != nullptr)
        {
            if (const Node* node = root->find(key))
                return node->value;
        }
        return DummyConst;
    }

    bool exists(const K& key) const { return root != nullptr && root->exists(key); }

    Node* findDeleteNode(const K& key) const { return root != nullptr ? root->find(key) : nullptr; }

    void remove(const K& key)
    {
        if (Node* node = findDeleteNode(key))
            removeNode(node);
    }

    // Steps the iterator back, then removes the element it was on, so that a later
    // next() continues with the element that followed it.
    void removeAndStepBack(NUtilMapIter<V, K>& iter)
    {
        if (!iter.isValid() || iter.map != this)
            return;
        Node* removed = iter.current;
        iter.prev();
        removeNode(removed);
    }

    void clear()
    {
        delete root;
        root = nullptr;
        count = 0;
    }

    // Inserts every pair of other in its key order; keys only this map has stay.
    void CopyDataFrom(const NUtilMap& other)
    {
        if (&other == this || other.root == nullptr)
            return;
        for (Node* node = other.root->leftmost(); node != Node::pastLast(); node = node->next())
            insert(node->value, node->key);
    }

private:
    void removeNode(Node* doomed)
    {
        --count;
        Node* rebalanceStart = nullptr;

        if (doomed->left == nullptr && doomed->right == nullptr)
        {
            rebalanceStart = doomed->parent;
            Node::replaceChild(rebalanceStart, doomed, nullptr);
        }
        else
        {
            // The in-order predecessor when there is a left subtree, else the successor.
            Node* replacement = doomed->left != nullptr ? doomed->left->rightmost() : doomed->right->leftmost();
            Node* replacementParent = replacement->parent;
            rebalanceStart = replacementParent == doomed ? replacement : replacementParent;

            if (replacementParent != doomed)
            {
                Node* child = replacement->left != nullptr ? replacement->left : replacement->right;
                if (replacementParent->left == replacement)
                    replacementParent->left = child;
                else
                    replacementParent->right = child;
                if (child != nullptr)
                    child->parent = replacementParent;
            }

            Node::replaceChild(doomed->parent, doomed, replacement);
            replacement->parent = doomed->parent;
            if (doomed->left != replacement)
            {
                replacement->left = doomed->left;
                if (replacement->left != nullptr)
                    replacement->left->parent = replacement;
            }
            if (doomed->right != replacement)
            {
                replacement->right = doomed->right;
                if (replacement->right != nullptr)
                    replacement->right->parent = replacement;
            }
        }

        doomed->left = nullptr;
        doomed->right = nullptr;
        delete doomed;

        for (Node* node = rebalanceStart; node != nullptr;)
        {
            root = node->balance();
            node = root->parent;
        }
        if (count == 0)
            root = nullptr;
    }
};
