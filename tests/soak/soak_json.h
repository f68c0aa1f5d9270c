// A small JSON reader for the soak test: orbels-sim's dumps parsed into a
// tree of values, so the checks can walk every object of the table.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Reads JSON text by recursive descent into a tree of values. parseJson sets up one cursor over
// the text, and jsonValue reads the value there, calling itself for each element or field. The
// helpers move the shared cursor forward past what they accept. The first failure is recorded in
// the cursor and ends the loops at every level, so a failed parse can leave a partly filled tree.
struct JsonValue {
    enum Kind {
        NUL,
        BOOL,
        NUMBER,
        STRING,
        ARRAY,
        OBJECT
    };
    // Tells which member below holds the value; the others keep their defaults.
    Kind kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    bool has(const std::string &key) const
    {
        return kind == OBJECT && fields.count(key) != 0;
    }
    const JsonValue &operator[](const std::string &key) const
    {
        // One shared NUL value stands in for an absent key, so lookups can be chained:
        // d["sound"]["lastVoice"] yields NUL even when "sound" is absent.
        static const JsonValue missing;
        auto it = fields.find(key);
        return it == fields.end() ? missing : it->second;
    }
    bool isNumber() const
    {
        return kind == NUMBER;
    }
    // Integers in the dumps are plain; a number that is not one compares unequal to any int.
    long integer() const
    {
        // The cast drops a fraction, so 2.7 gives 2; inRange in the soak test compares with floor
        // first for that reason.
        return kind == NUMBER ? long(number) : -999999;
    }
};

// Where the reader is in the text, and what went wrong first.
struct JsonCursor {
    // Not owned; the text must outlive the cursor.
    const std::string *s;
    size_t at;
    bool ok;
    std::string problem;
};

inline void jsonFail(JsonCursor &c, const char *what)
{
    // Only the first failure sets the message, since later ones merely follow from it.
    if (c.ok)
        c.problem = std::string(what) + " at offset " + std::to_string(c.at);
    c.ok = false;
}

inline void jsonSpace(JsonCursor &c)
{
    const std::string &s = *c.s;
    while (c.at < s.size() && (s[c.at] == ' ' || s[c.at] == '\n' || s[c.at] == '\r' || s[c.at] == '\t'))
        c.at++;
}

inline bool jsonLiteral(JsonCursor &c, const char *word)
{
    size_t n = std::char_traits<char>::length(word);
    // compare stops at the end of the text, so a cut-off "tru" is unequal and the cursor stays put
    // for the next attempt.
    if (c.s->compare(c.at, n, word) != 0)
        return false;
    c.at += n;
    return true;
}

inline void jsonString(JsonCursor &c, std::string *out)
{
    const std::string &s = *c.s;
    c.at++;  // the opening quote
    while (c.at < s.size() && s[c.at] != '"') {
        if (s[c.at] == '\\') {
            c.at++;
            // A backslash as the last character ends up in the unterminated case below.
            if (c.at >= s.size())
                break;
            if (s[c.at] == 'u') {
                if (c.at + 4 >= s.size())
                    break;
                out->push_back(char(std::strtol(s.substr(c.at + 1, 4).c_str(), nullptr, 16)));
                // Steps over the u and its four digits.
                c.at += 5;
                continue;
            }
            out->push_back(s[c.at] == 'n' ? '\n' : s[c.at]);
            c.at++;
            continue;
        }
        out->push_back(s[c.at++]);
    }
    if (c.at >= s.size()) {
        jsonFail(c, "unterminated string");
        return;
    }
    c.at++;
}

// After an opening bracket: true when the list or object is empty (and closed).
inline bool jsonEmpty(JsonCursor &c, char close)
{
    c.at++;
    jsonSpace(c);
    if (c.at < c.s->size() && (*c.s)[c.at] == close) {
        c.at++;
        return true;
    }
    return false;
}

// After an element: true when another follows, false at the end or on an error.
inline bool jsonNext(JsonCursor &c, char close)
{
    jsonSpace(c);
    if (c.at < c.s->size() && (*c.s)[c.at] == ',') {
        // The comma promises another element, so "[1,]" fails in jsonValue with "not a value".
        c.at++;
        return true;
    }
    if (c.at < c.s->size() && (*c.s)[c.at] == close)
        c.at++;
    else
        jsonFail(c, close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
    return false;
}

inline void jsonValue(JsonCursor &c, JsonValue *out)
{
    jsonSpace(c);
    if (!c.ok)
        return;
    if (c.at >= c.s->size()) {
        jsonFail(c, "missing value");
        return;
    }
    char first = (*c.s)[c.at];
    if (first == '{') {
        out->kind = JsonValue::OBJECT;
        if (jsonEmpty(c, '}'))
            return;
        do {
            jsonSpace(c);
            if (c.at >= c.s->size() || (*c.s)[c.at] != '"') {
                jsonFail(c, "expected a key");
                return;
            }
            std::string key;
            jsonString(c, &key);
            jsonSpace(c);
            if (c.at >= c.s->size() || (*c.s)[c.at] != ':') {
                jsonFail(c, "expected ':'");
                return;
            }
            c.at++;
            // A repeated key finds its existing entry: {"a":1,"a":2} ends with 2.
            jsonValue(c, &out->fields[key]);
        } while (c.ok && jsonNext(c, '}'));
    } else if (first == '[') {
        out->kind = JsonValue::ARRAY;
        if (jsonEmpty(c, ']'))
            return;
        do {
            out->items.emplace_back();
            // The reference holds during the recursion, because this vector grows only after the
            // call returns.
            jsonValue(c, &out->items.back());
        } while (c.ok && jsonNext(c, ']'));
    } else if (first == '"') {
        out->kind = JsonValue::STRING;
        jsonString(c, &out->text);
    } else if (jsonLiteral(c, "true")) {
        out->kind = JsonValue::BOOL;
        out->boolean = true;
    } else if (jsonLiteral(c, "false")) {
        out->kind = JsonValue::BOOL;
    } else if (jsonLiteral(c, "null")) {
        out->kind = JsonValue::NUL;
    } else {
        const char *begin = c.s->c_str() + c.at;
        char *end = nullptr;
        // strtod also accepts nan and inf, so these parse as numbers and finiteNumber can report
        // them.
        out->number = std::strtod(begin, &end);
        if (end == begin) {
            jsonFail(c, "not a value");
            return;
        }
        // Set only once digits were read, so a failed value stays NUL.
        out->kind = JsonValue::NUMBER;
        c.at += size_t(end - begin);
    }
}

// Parses `text`; on failure returns false and says where in `error`.
inline bool parseJson(const std::string &text, JsonValue *out, std::string *error)
{
    // Elements are appended to `out`, so pass a fresh value.
    JsonCursor c{&text, 0, true, std::string()};
    jsonValue(c, out);
    jsonSpace(c);
    // Trailing space is allowed, but "1 2" fails at offset 2.
    if (c.ok && c.at != text.size())
        jsonFail(c, "text after the value");
    // `error` may be null and is left untouched on success.
    if (!c.ok && error)
        *error = c.problem;
    return c.ok;
}
