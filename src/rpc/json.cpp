/*
 * Hands out the contents of a JSON value by kind, wipes them, compares them and turns them into
 * text. Each value carries a kind tag: the getters check it before they return a field, and
 * comparison and writing switch on it. Both public writers start an empty string and pass it to
 * CJsonWriter, which appends to it while recursing through containers. The depth handed down also
 * selects the form, a negative one meaning compact text at every level.
 */
#include "rpc/json.h"

#include <openssl/crypto.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

const char* JsonTypeName(JsonType type)
{
    switch (type) {
    case JSON_OBJ: return "obj";
    case JSON_ARRAY: return "array";
    case JSON_STR: return "str";
    case JSON_BOOL: return "bool";
    case JSON_INT: return "int";
    case JSON_REAL: return "real";
    case JSON_NULL: return "null";
    }
    return "null";
}

// Goes through strings, elements and members whatever the kind, because the fields a value does
// not use are simply empty. OPENSSL_cleanse is used since a plain memset on memory about to be
// freed may be optimized away.
void CJsonValue::Wipe()
{
    if (!strValue.empty())
        OPENSSL_cleanse(&strValue[0], strValue.size());
    for (CJsonValue& value : vArray)
        value.Wipe();
    for (CJsonMember& member : vObject) {
        if (!member.first.empty())
            OPENSSL_cleanse(&member.first[0], member.first.size());
        member.second.Wipe();
    }
}

void CJsonValue::CheckType(JsonType expected) const
{
    if (type != expected)
        throw std::runtime_error(std::string("value is type ") + JsonTypeName(type) +
                                 ", expected " + JsonTypeName(expected));
}

const std::string& CJsonValue::GetStr() const
{
    CheckType(JSON_STR);
    return strValue;
}

const CJsonObject& CJsonValue::GetObj() const
{
    CheckType(JSON_OBJ);
    return vObject;
}

const CJsonArray& CJsonValue::GetArray() const
{
    CheckType(JSON_ARRAY);
    return vArray;
}

CJsonObject& CJsonValue::Obj()
{
    CheckType(JSON_OBJ);
    return vObject;
}

CJsonArray& CJsonValue::Array()
{
    CheckType(JSON_ARRAY);
    return vArray;
}

bool CJsonValue::GetBool() const
{
    CheckType(JSON_BOOL);
    return fValue;
}

int CJsonValue::GetInt() const
{
    CheckType(JSON_INT);
    // The flag is tested first because a number above INT64_MAX leaves nValue at 0; without the
    // test 2^63 would be returned as 0.
    if (fUnsigned || nValue < INT32_MIN || nValue > INT32_MAX)
        throw std::runtime_error("value is out of range for int");
    return int(nValue);
}

int64_t CJsonValue::GetInt64() const
{
    CheckType(JSON_INT);
    if (fUnsigned)
        throw std::runtime_error("value is out of range for int64");
    return nValue;
}

uint64_t CJsonValue::GetUint64() const
{
    CheckType(JSON_INT);
    if (fUnsigned)
        return nUnsignedValue;
    // A negative number must be refused before the cast, which would turn -1 into
    // 18446744073709551615.
    if (nValue < 0)
        throw std::runtime_error("value is out of range for uint64");
    return uint64_t(nValue);
}

double CJsonValue::GetReal() const
{
    // An int skips the type check and is converted, so beyond 2^53 it may be rounded:
    // 9007199254740993 gives 9007199254740992.
    if (type == JSON_INT)
        return fUnsigned ? double(nUnsignedValue) : double(nValue);
    CheckType(JSON_REAL);
    return dValue;
}

bool CJsonValue::operator==(const CJsonValue& other) const
{
    // Kinds are never converted here, so the int 1 and the real 1.0 differ.
    if (type != other.type)
        return false;
    switch (type) {
    // Members are compared in order, so the same names and values in another order make unequal
    // objects.
    case JSON_OBJ: return vObject == other.vObject;
    case JSON_ARRAY: return vArray == other.vArray;
    case JSON_STR: return strValue == other.strValue;
    case JSON_BOOL: return fValue == other.fValue;
    case JSON_INT:
        // Only one of the two number fields is in use, and the flag tells which, so it has to
        // match before either is compared.
        return fUnsigned == other.fUnsigned &&
               (fUnsigned ? nUnsignedValue == other.nUnsignedValue : nValue == other.nValue);
    case JSON_REAL: return dValue == other.dValue;
    case JSON_NULL: return true;
    }
    return false;
}

const CJsonValue& FindJsonMember(const CJsonObject& obj, const std::string& strName)
{
    // Static, so that the reference returned for a missing name stays valid. A found member's
    // reference points into obj and lasts only while obj is unchanged. A missing name and a stored
    // null look the same to the caller.
    static const CJsonValue nullValue;
    for (const CJsonMember& member : obj) {
        if (member.first == strName)
            return member.second;
    }
    return nullValue;
}

namespace {

// Copies unescaped runs in one piece. For a"b the quote at index 1 first flushes a, then its
// escape is added and nPlain becomes 2, and the append after the loop adds b.
void WriteString(const std::string& str, std::string& out)
{
    static const char* const pszHex = "0123456789abcdef";
    out += '"';
    size_t nPlain = 0;  // the start of the run that needs no escape
    for (size_t i = 0; i < str.size(); i++) {
        const char c = str[i];
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and fail the 0x20
        // test, so the comparison uses the unsigned value.
        const unsigned char ch = (unsigned char)c;
        if (ch >= 0x20 && ch != 0x7f && c != '"' && c != '\\')
            continue;
        out.append(str, nPlain, i - nPlain);
        nPlain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += pszHex[ch >> 4];
            out += pszHex[ch & 15];
        }
    }
    // After an escaped last character nPlain equals the size, which append accepts and adds
    // nothing for.
    out.append(str, nPlain, std::string::npos);
    out += '"';
}

template <typename T>
void WriteNumber(T n, std::string& out)
{
    // The longest 64-bit texts, such as -9223372036854775808, have 20 characters, so the
    // conversion cannot run out of room.
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof(buf), n);
    out.append(buf, result.ptr);
}

void WriteReal(double d, std::string& out)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The largest double has 309 digits before the point.
    char buf[330];
    // A sign, 309 digits, the point and 8 decimals make at most 319 characters. Smaller fractions
    // are rounded away: 1e-9 is written as 0.00000000.
    auto result = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::fixed, 8);
    out.append(buf, result.ptr);
}

}  // namespace

// Writes values straight from their fields.
class CJsonWriter
{
public:
    // nIndent < 0: compact; else the pretty form at that depth.
    static void Write(const CJsonValue& value, int nIndent, std::string& out)
    {
        switch (value.type) {
        case JSON_OBJ:
            WriteContainer(value.vObject, '{', '}', nIndent, out, [&](const CJsonMember& member) {
                WriteString(member.first, out);
                out += nIndent >= 0 ? ": " : ":";
                // Compact form must hand on -1 itself, since -1 + 1 would be 0 and switch the
                // nested value to the pretty form.
                Write(member.second, nIndent >= 0 ? nIndent + 1 : -1, out);
            });
            break;
        case JSON_ARRAY:
            WriteContainer(value.vArray, '[', ']', nIndent, out, [&](const CJsonValue& element) {
                Write(element, nIndent >= 0 ? nIndent + 1 : -1, out);
            });
            break;
        case JSON_STR: WriteString(value.strValue, out); break;
        case JSON_BOOL: out += value.fValue ? "true" : "false"; break;
        case JSON_INT:
            if (value.fUnsigned)
                WriteNumber(value.nUnsignedValue, out);
            else
                WriteNumber(value.nValue, out);
            break;
        case JSON_REAL: WriteReal(value.dValue, out); break;
        case JSON_NULL: out += "null"; break;
        }
    }

private:
    template <typename TContainer, typename TWriteItem>
    static void WriteContainer(const TContainer& items, char cOpen, char cClose, int nIndent,
                               std::string& out, TWriteItem writeItem)
    {
        out += cOpen;
        for (size_t i = 0; i < items.size(); i++) {
            if (i > 0)
                out += ',';
            // In compact form the depth passed here is 0, so the form is given as a separate flag.
            NewLine(nIndent + 1, nIndent >= 0, out);
            writeItem(items[i]);
        }
        // Puts the closing bracket back at the container's own depth; skipped when empty, which
        // keeps [] and {} on one line.
        if (!items.empty())
            NewLine(nIndent, nIndent >= 0, out);
        out += cClose;
    }

    static void NewLine(int nDepth, bool fPretty, std::string& out)
    {
        if (fPretty) {
            out += '\n';
            out.append(size_t(4 * nDepth), ' ');
        }
    }
};

std::string WriteJson(const CJsonValue& value)
{
    std::string out;
    CJsonWriter::Write(value, -1, out);
    return out;
}

std::string WriteJsonPretty(const CJsonValue& value)
{
    std::string out;
    CJsonWriter::Write(value, 0, out);
    return out;
}
