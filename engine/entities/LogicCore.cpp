// The logic core: tokens, literals, conditions and data access by handle.

#include "engine/entities/LogicCore.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/CollectComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Tokenizer.h"

namespace {

// FindComponent reads this through GetStandInResolver whenever an object is not already the class
// asked for; null turns that detour off.
NStandInResolver gStandInResolver = nullptr;

NEntity* EntityOf(NHandle handle)
{
    return FindComponent<NEntity>(handle);
}

NHandle PlayerHandle()
{
    return NEntitiesHost::Get().GetPlayerHandle();
}

// Takes a plain char, so bytes above 127 (negative where char is signed) are rejected without
// going through isdigit.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest leading decimal number: sign, digits, point, digits and an
// exponent. Hexadecimal and the words strtod would also take are not part
// of the grammar.
size_t DecimalNumberLength(const char* text)
{
    // Examples: "-12.5e3x" gives 7, "3.e" gives 2, "-" alone gives 1 and "." gives 1.
    size_t length = 0;
    if (text[length] == '-')
        ++length;
    while (IsDigit(text[length]))
        ++length;
    if (text[length] == '.') {
        ++length;
        while (IsDigit(text[length]))
            ++length;
    }
    if (text[length] == 'e' || text[length] == 'E') {
        size_t exponent = length + 1;
        if (text[exponent] == '-' || text[exponent] == '+')
            ++exponent;
        // The exponent counts only with at least one digit, so "2e+" keeps length 1 and strtod
        // sees "2".
        if (IsDigit(text[exponent])) {
            while (IsDigit(text[exponent]))
                ++exponent;
            length = exponent;
        }
    }
    return length;
}

float ParseFloatLiteral(const char* text)
{
    // Only the grammar's prefix reaches strtod: "0x1.8" is cut to "0" and parses as 0, not as
    // hexadecimal 1.5.
    const std::string number(text, DecimalNumberLength(text));
    const double value = strtod(number.c_str(), nullptr);
    // Narrowing beyond the float range saturates, as the hardware would.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? INFINITY : -INFINITY;
    // Values within float range, or already infinite as a double, land here; "1.0e39" returns
    // +infinity above instead.
    return float(value);
}

// A leading optionally signed run of digits; values beyond 32 bits clamp.
int32_t ParseIntLiteral(const char* text)
{
    // strtoll stops at the first non-digit, so "12abc" gives 12; "3000000000" clamps to INT32_MAX.
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

bool Compare(const NString& op, const GenericData& left, const GenericData& right, bool& result)
{
    // Operators are matched by exact text; how GenericData orders values of different types is up
    // to its own operators. An unknown operator returns false.
    if (op.EqualsNoCase("=="))
        result = left == right;
    else if (op.EqualsNoCase("!="))
        result = left != right;
    else if (op.EqualsNoCase("<"))
        result = left < right;
    else if (op.EqualsNoCase("<="))
        result = left <= right;
    else if (op.EqualsNoCase(">"))
        result = left > right;
    else if (op.EqualsNoCase(">="))
        result = left >= right;
    else
        return false;
    return true;
}

// Consulted only for word lists that are not exactly three long, using the first word alone:
// "speedrunbest x" still asks the game.
bool EvaluateSpecialWord(const NString& word)
{
    if (word.EqualsNoCase("speedrunbest"))
        return NEntitiesHost::Get().HACK_IsSpeedrunBest();
    if (word.EqualsNoCase("israndomizermode"))
        return NEntitiesHost::Get().HACK_IsRandomizerMode();
    // "hassteam" among them: the online services never report anything.
    return false;
}

NDataComponent* DataOf(NHandle entity)
{
    return FindComponent<NDataComponent>(entity);
}

}  // namespace

void SetStandInResolver(NStandInResolver resolver)
{
    gStandInResolver = resolver;
}

NStandInResolver GetStandInResolver()
{
    return gStandInResolver;
}

// ============================================================================
// Tokens and literals
// ============================================================================

NEntity* NLogicCore::ResolveEntityToken(const NHashedString& token, NHandle self, NHandle other)
{
    static const NHashedString SelfToken("Self");
    static const NHashedString ContextToken("Context");
    static const NHashedString OtherToken("Other");
    static const NHashedString PlayerToken("Player");
    static const NHashedString EnemyToken("Enemy");
    static const NHashedString FriendToken("Friend");
    static const NHashedString FriendlyToken("Friendly");

    if (token == SelfToken || token == ContextToken)
        return EntityOf(self);
    if (token == OtherToken)
        return EntityOf(other);
    if (token == PlayerToken)
        return EntityOf(PlayerHandle());
    // With both allegiances present, the token names other only when the test passes; otherwise it
    // is null and any lookup through it finds nothing.
    const bool enemy = token == EnemyToken;
    if (enemy || token == FriendToken || token == FriendlyToken) {
        const NAllegianceComponent* mine = FindComponent<NAllegianceComponent>(self);
        const NAllegianceComponent* theirs = FindComponent<NAllegianceComponent>(other);
        if (mine == nullptr || theirs == nullptr)
            return EntityOf(other);
        const bool passes = enemy ? NAllegianceComponent::AreEnemies(mine, theirs)
                                  : NAllegianceComponent::AreFriends(mine, theirs);
        return passes ? EntityOf(other) : nullptr;
    }
    // "World" and every other word.
    return nullptr;
}

void NLogicCore::ParseLiteral(NHandle self, NHandle other, const NString& word, GenericData& out)
{
    const char* text = word.c_str();
    const char first = text[0];
    // Example: a four-character word holding a quote, h, i and a quote gives hi; a lone quote of
    // length 1 gives the empty text.
    if (first == '"' || first == '\'') {
        // The tokenizer keeps both quotes; a lone quote is the empty text.
        const int length = word.Length();
        out = GenericData(length >= 2 ? NString(text + 1, length - 2) : NString());
        return;
    }
    // A point anywhere picks Float, so "-2.5" is Float -2.5, while "1e5" is Int 1 and "-" alone is
    // Int 0 because strtoll stops at the first non-digit.
    if (first == '-' || IsDigit(first)) {
        if (strchr(text, '.') != nullptr)
            out = GenericData::MakeFloat(ParseFloatLiteral(text));
        else
            out = GenericData::MakeInt(ParseIntLiteral(text));
        return;
    }
    if (word.EqualsNoCase("True")) {
        out = GenericData::MakeBool(true);
        return;
    }
    if (word.EqualsNoCase("False")) {
        out = GenericData::MakeBool(false);
        return;
    }

    // The first data component that has the name wins, so a datum on self hides one of the same
    // name on the player.
    const NHashedString name(text);
    if (self.Get() != nullptr && GetDatum(self, name, out))
        return;
    if (other.Get() != nullptr && GetDatum(other, name, out))
        return;
    static const NHashedString PlayerToken("Player");
    // When self or other is the player and already failed, the player is asked again and still
    // finds nothing.
    if (NEntity* player = ResolveEntityToken(PlayerToken, self, other))
        GetDatum(player->GetHandle(), name, out);
}

// ============================================================================
// Conditions
// ============================================================================

bool NLogicCore::EvaluateCondition(const NString& text, NHandle self, NHandle other)
{
    // One word list kept between calls, so its storage only grows; a
    // condition judged from inside another (through a data override) gets a
    // list of its own.
    static NUtilVector<NString> sharedWords;
    // True from here until the list is emptied below; a nested call sees it set and tokenizes into
    // its local ownWords.
    static bool sharedInUse = false;
    NUtilVector<NString> ownWords;
    const bool useShared = !sharedInUse;
    NUtilVector<NString>& words = useShared ? sharedWords : ownWords;
    words.noShrink = true;
    sharedInUse = true;

    // Example: "hp &lt; 3" becomes "hp < 3" before tokenizing.
    const NString expression = text.Replace("&lt;", "<").Replace("&gt;", ">");
    TokenizeExpression(expression, words);

    bool result = false;
    // Four words such as "a < b c" fall to the special-word branch and are judged by "a" alone,
    // false unless the game knows that word.
    if (words.count == 3) {
        GenericData left;
        GenericData right;
        ParseLiteral(self, other, words[0], left);
        ParseLiteral(self, other, words[2], right);
        if (!Compare(words[1], left, right, result))
            result = false;
    } else if (words.count > 0) {
        result = EvaluateSpecialWord(words[0]);
    }

    // Emptied so the next caller starts from no words; only the call that took the shared list
    // releases it, so a nested call never frees the outer one's.
    words.setSize(0);
    if (useShared)
        sharedInUse = false;
    return result;
}

bool NLogicCore::EvaluateQuery(const NDefFileNode& node, NHandle self, NHandle other)
{
    // Text wins over a Condition child when a node has both; with neither, the query is false.
    static const NHashedString TextKey("Text");
    static const NHashedString ConditionTag("Condition");
    if (node.values.exists(TextKey))
        return EvaluateCondition(node.GetKeyValue(TextKey), self, other);
    const NDefFileNode& condition = node.GetChildByName(ConditionTag);
    if (condition.dummy)
        return false;
    return EvaluateExpression(condition, self, other);
}

bool NLogicCore::EvaluateExpression(const NDefFileNode& conditionNode, NHandle self, NHandle other)
{
    static const NHashedString ExpressionTag("Expression");
    static const NHashedString CombinationTag("Combination");
    static const NHashedString TextKey("Text");
    static const NHashedString LogicKey("Logic");

    // An Expression child wins over a Combination, and one without Text is false rather than
    // falling through to the Combination.
    const NDefFileNode& expression = conditionNode.GetChildByName(ExpressionTag);
    if (!expression.dummy) {
        if (!expression.values.exists(TextKey))
            return false;
        return EvaluateCondition(expression.GetKeyValue(TextKey), self, other);
    }

    const NDefFileNode& combination = conditionNode.GetChildByName(CombinationTag);
    if (combination.dummy || !combination.values.exists(LogicKey))
        return false;
    const NString& logic = combination.GetKeyValue(LogicKey);
    // Logic other than AND or OR, in any letter case, makes the whole combination false.
    const bool all = logic.EqualsNoCase("AND");
    if (!all && !logic.EqualsNoCase("OR"))
        return false;
    // AND stops at the first false, OR at the first true; with nothing to
    // judge AND holds and OR does not.
    NUtilVector<NDefFileNode> parts = combination.GetAllChildrenByName(ExpressionTag);
    // Each part is a full query node with its own Text or Condition tree; with parts false, true,
    // true, AND stops at the first with false.
    bool result = all;
    for (uint32_t i = 0; i < parts.count; ++i) {
        result = EvaluateQuery(parts[i], self, other);
        if (result != all)
            break;
    }
    return result;
}

// ============================================================================
// Data through a handle
// ============================================================================

bool NLogicCore::GetDatum(NHandle entity, NHashedString name, GenericData& out)
{
    NDataComponent* data = DataOf(entity);
    return data != nullptr && data->GetDatum(name, out);
}

bool NLogicCore::SetDatum(NHandle entity, NHashedString name, const GenericData& value)
{
    NDataComponent* data = DataOf(entity);
    return data != nullptr && data->SetDatum(name, value);
}

bool NLogicCore::AddToDatum(NHandle entity, NHashedString name, const GenericData& value)
{
    NDataComponent* data = DataOf(entity);
    return data != nullptr && data->AddToDatum(name, value);
}

bool NLogicCore::SubtractFromDatum(NHandle entity, NHashedString name, const GenericData& value)
{
    NDataComponent* data = DataOf(entity);
    return data != nullptr && data->SubtractFromDatum(name, value);
}

bool NLogicCore::CreateAndSetDatum(NHandle entity, NHashedString name, const GenericData& value)
{
    NDataComponent* data = DataOf(entity);
    if (data == nullptr)
        return false;
    data->AddDatum(name);
    return data->SetDatum(name, value);
}

bool NLogicCore::InitDatum(NHandle entity, NHashedString name, const GenericData& value)
{
    NDataComponent* data = DataOf(entity);
    if (data == nullptr)
        return false;
    if (data->HasDatum(name))
        return true;
    return CreateAndSetDatum(entity, name, value);
}

bool NLogicCore::ClearData(NHandle entity)
{
    NDataComponent* data = DataOf(entity);
    if (data == nullptr)
        return false;
    data->data.clear();
    return true;
}

// ============================================================================
// Collecting
// ============================================================================

void NLogicCore::TryCollect(NEntity* a, NEntity* b)
{
    // A null entity counts the same as one without a collect component.
    NCollectComponent* collected = a != nullptr ? a->GetComponent<NCollectComponent>() : nullptr;
    NCollectComponent* collector = b != nullptr ? b->GetComponent<NCollectComponent>() : nullptr;
    // Roles differ: GetFlag is read on a and GetSecondFlag on b, so the flags can allow
    // TryCollect(a, b) while TryCollect(b, a) does nothing.
    if (collected == nullptr || collector == nullptr || !collected->GetFlag() || !collector->GetSecondFlag())
        return;
    // FindComponent climbs from the collect component to its owner and takes that entity's delete
    // component; without one, a stays.
    if (NDeleteComponent* deletion = FindComponent<NDeleteComponent>(collected))
        deletion->Delete(NDeleteComponent::DELETE_DELETE, NDefFileNode());
}

void NLogicCore::TryCollectMutual(NEntity* a, NEntity* b)
{
    // Both directions are tried even when the first one requests a deletion.
    TryCollect(a, b);
    TryCollect(b, a);
}
