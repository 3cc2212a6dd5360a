// JSON values for the RPC server and client: a small value type, its typed
// getters, the compact and pretty writers and the reader.
//
// An object is an ordered list of (name, value) members: members stay in the
// order they were added, a repeated name is kept (replies carry some twice,
// and a parsed request shows what the caller sent), and lookup by name finds
// the first. Integers are 64-bit, signed or, above the signed range,
// unsigned. Reals are written in fixed notation with exactly 8 digits after
// the point (1.5 as 1.50000000). Nothing here depends on the locale.
#ifndef QUORVELLA_RPC_JSON_H
#define QUORVELLA_RPC_JSON_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The seven kinds, in this order; their names in messages are those of
// JsonTypeName: "obj", "array", "str", "bool", "int", "real", "null".
enum JsonType {
    JSON_OBJ,
    JSON_ARRAY,
    JSON_STR,
    JSON_BOOL,
    JSON_INT,
    JSON_REAL,
    JSON_NULL,
};
const char* JsonTypeName(JsonType type);

class CJsonValue;
typedef std::vector<CJsonValue> CJsonArray;
typedef std::pair<std::string, CJsonValue> CJsonMember;
typedef std::vector<CJsonMember> CJsonObject;

class CJsonValue
{
public:
    CJsonValue() : type(JSON_NULL) {}
    CJsonValue(const char* psz) : type(JSON_STR), strValue(psz) {}
    CJsonValue(std::string str) : type(JSON_STR), strValue(std::move(str)) {}
    CJsonValue(bool f) : type(JSON_BOOL), fValue(f) {}
    CJsonValue(double d) : type(JSON_REAL), dValue(d) {}
    CJsonValue(CJsonArray v) : type(JSON_ARRAY), vArray(std::move(v)) {}
    CJsonValue(CJsonObject v) : type(JSON_OBJ), vObject(std::move(v)) {}
    // Any integer type but bool: an int, unsigned only above the signed
    // 64-bit range.
    template <typename T, typename std::enable_if<std::is_integral<T>::value &&
                                                      !std::is_same<T, bool>::value,
                                                  int>::type = 0>
    CJsonValue(T n) : type(JSON_INT)
    {
        if (std::is_signed<T>::value || uint64_t(n) <= uint64_t(INT64_MAX)) {
            nValue = int64_t(n);
        } else {
            nUnsignedValue = uint64_t(n);
            fUnsigned = true;
        }
    }

    JsonType Type() const { return type; }
    bool IsNull() const { return type == JSON_NULL; }

    // The typed getters. A value of another kind throws std::runtime_error
    // "value is type <kind>, expected <kind>"; the one conversion is that
    // GetReal takes an int. An int outside the getter's range throws
    // std::runtime_error "value is out of range for <int|int64|uint64>":
    // GetInt takes -2^31 to 2^31-1, GetInt64 the signed 64-bit range,
    // GetUint64 0 to 2^64-1.
    const std::string& GetStr() const;
    const CJsonObject& GetObj() const;
    const CJsonArray& GetArray() const;
    bool GetBool() const;
    int GetInt() const;
    int64_t GetInt64() const;
    uint64_t GetUint64() const;
    double GetReal() const;

    // Writable access to a container, with the same type check.
    CJsonObject& Obj();
    CJsonArray& Array();

    // Overwrites every string inside, values and member names, with zero
    // bytes in place (a request may carry a passphrase); kinds and lengths
    // stay.
    void Wipe();

    // Equal kind and contents; reals compare as doubles.
    bool operator==(const CJsonValue& other) const;
    bool operator!=(const CJsonValue& other) const { return !(*this == other); }

private:
    friend class CJsonWriter;

    JsonType type;
    bool fValue = false;
    bool fUnsigned = false;  // an int above INT64_MAX, in nUnsignedValue
    int64_t nValue = 0;
    uint64_t nUnsignedValue = 0;
    double dValue = 0;
    std::string strValue;
    CJsonArray vArray;
    CJsonObject vObject;

    void CheckType(JsonType expected) const;
};

// The value of the object's first member of that name, or a null value.
const CJsonValue& FindJsonMember(const CJsonObject& obj, const std::string& strName);

// The compact text: no white space. A real that is not finite is written as
// null. Strings are written as their bytes, with quote, backslash and the
// control characters (0x00 to 0x1f and 0x7f) escaped; other bytes, invalid
// UTF-8 included, pass unchanged.
std::string WriteJson(const CJsonValue& value);

// The pretty text for people: every member and element on a line of its own,
// indented by four blanks per level, "name": value; an empty array or object
// as [] or {}. No final line feed.
std::string WriteJsonPretty(const CJsonValue& value);

// Parses one JSON value (any kind at the top, white space around it allowed)
// into value; false on any syntax error, trailing text, nesting deeper than
// MAX_JSON_DEPTH or a number beyond the range of a double. Bytes that are not
// valid UTF-8 are taken as they are. An integer in the 64-bit signed or
// unsigned range is an int; every other number is a real.
[[nodiscard]] bool ReadJson(const std::string& str, CJsonValue& value);
constexpr size_t MAX_JSON_DEPTH = 512;

#endif  // QUORVELLA_RPC_JSON_H
