/*
 * Builds a JSON value from parser events while enforcing the bounds on depth, repeated keys and
 * NUL in text. parseBoundedJson() hands a BoundedBuilder to the SAX parser; each event either
 * places a value through place() or calls refuse(), and a false return stops the parse at once.
 * The open containers and their key sets live on two stacks that must grow and shrink together. A
 * refused parse ends with a reason and a null value, never with a half-built tree.
 */
#include "bounded_json.h"

#include <unordered_set>
#include <vector>

using ordered_json = nlohmann::ordered_json;

namespace {

class BoundedBuilder final : public nlohmann::json_sax<ordered_json>
{
  public:
    BoundedBuilder(ordered_json &root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    JsonRefusal refusal = JsonRefusal::None;

    // place() returns an address, which converts to the bool the parser expects: non-null means go
    // on.
    bool null() override { return place(nullptr); }
    bool boolean(bool v) override { return place(v); }
    bool number_integer(number_integer_t v) override { return place(v); }
    bool number_unsigned(number_unsigned_t v) override { return place(v); }
    bool number_float(number_float_t v, const string_t &) override { return place(v); }
    bool string(string_t &v) override
    {
        if (v.find('\0') != string_t::npos)
            return refuse(JsonRefusal::TextWithNul);
        return place(std::move(v));
    }
    bool binary(binary_t &) override { return refuse(JsonRefusal::NotJson); }

    bool start_object(std::size_t) override
    {
        // Checked before the push, so maxDepth_ containers may be open at once: with a limit of 2,
        // [[1]] passes and the third bracket of [[[1]]] is refused.
        if (static_cast<int>(stack_.size()) >= maxDepth_)
            return refuse(JsonRefusal::TooDeep);
        ordered_json *object = place(ordered_json::object());
        if (!object)
            return false;
        stack_.push_back(object);
        keys_.emplace_back();
        return true;
    }
    bool key(string_t &k) override
    {
        if (k.find('\0') != string_t::npos)
            return refuse(JsonRefusal::TextWithNul);
        // insert() copies the key, which must happen before the move below empties `k`.
        if (!keys_.back().insert(k).second)
            return refuse(JsonRefusal::DuplicateKey);
        // Appended directly: the hash set above has already ruled out a repeat.
        auto &members = *stack_.back()->get_ptr<ordered_json::object_t *>();
        members.emplace_back(std::move(k), nullptr);
        // The member starts as null and the next value overwrites it through this pointer. No
        // sibling can be added before that, so the vector behind the object doesn't reallocate
        // under it.
        pending_ = &members.back().second;
        return true;
    }
    bool end_object() override
    {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (static_cast<int>(stack_.size()) >= maxDepth_)
            return refuse(JsonRefusal::TooDeep);
        ordered_json *array = place(ordered_json::array());
        if (!array)
            return false;
        stack_.push_back(array);
        // An array has no keys, but an empty set keeps both stacks the same height, so that
        // keys_.back() belongs to the innermost container once the array is closed.
        keys_.emplace_back();
        return true;
    }
    bool end_array() override
    {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return refuse(JsonRefusal::NotJson);
    }

  private:
    bool refuse(JsonRefusal r)
    {
        // The first reason wins, so a later report can't hide the bound that was hit.
        if (refusal == JsonRefusal::None)
            refusal = r;
        return false;
    }

    // Puts a value where the parser is: the root, the member whose key came
    // last, or the end of the open array. Its address, or nullptr.
    template <typename V> ordered_json *place(V &&v)
    {
        if (stack_.empty()) {
            if (rootSet_)
                return nullptr;
            rootSet_ = true;
            // Parentheses matter here: with braces the library could take the value for a
            // one-element array.
            root_ = ordered_json(std::forward<V>(v));
            return &root_;
        }
        ordered_json *parent = stack_.back();
        if (parent->is_array()) {
            auto &items = *parent->get_ptr<ordered_json::array_t *>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *pending_ = ordered_json(std::forward<V>(v));
        return pending_;
    }

    ordered_json &root_;
    const int maxDepth_;
    bool rootSet_ = false;
    // Raw pointers into the tree. They hold because a container gets new elements only while it is
    // on top, so none of the ancestors' vectors can reallocate while a child is open.
    std::vector<ordered_json *> stack_;
    std::vector<std::unordered_set<std::string>> keys_;
    ordered_json *pending_ = nullptr;
};

} // namespace

BoundedJson parseBoundedJson(std::string_view text, int maxDepth)
{
    BoundedJson out;
    BoundedBuilder builder(out.value, maxDepth);
    bool parsed = false;
    try {
        // The two flags ask for the whole input to be consumed, so text after the value is an
        // error, and for comments to be refused.
        parsed = ordered_json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                         true, false);
    } catch (const std::exception &) {
        parsed = false;
    }
    if (!parsed) {
        // A parse that failed without a recorded reason, as after an exception, becomes NotJson;
        // leaving None would make ok() true for it.
        out.refusal = builder.refusal == JsonRefusal::None ? JsonRefusal::NotJson : builder.refusal;
        out.value = nullptr; // whatever was built so far goes (its depth is bounded)
    }
    return out;
}

std::string refusalCode(JsonRefusal refusal, const char *notJson)
{
    switch (refusal) {
    case JsonRefusal::None: // read, but not what was asked for
    case JsonRefusal::NotJson:
        break;
    case JsonRefusal::TooDeep:
        return "body_too_deep";
    case JsonRefusal::DuplicateKey:
        return "duplicate_key";
    case JsonRefusal::TextWithNul:
        return "text_with_nul";
    }
    return notJson;
}
