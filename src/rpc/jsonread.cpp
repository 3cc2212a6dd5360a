// ReadJson: Boost.JSON's event parser feeding a stack of open containers.
#include "rpc/json.h"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>

namespace {

namespace bj = boost::json;

// The parser's events build the value.
class CJsonBuilder
{
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    CJsonValue result;

    bool on_document_begin(bj::error_code&) { return true; }
    bool on_document_end(bj::error_code&) { return true; }

    bool on_array_begin(bj::error_code&)
    {
        Open(JSON_ARRAY);
        return true;
    }
    bool on_array_end(std::size_t, bj::error_code&) { return Close(); }
    bool on_object_begin(bj::error_code&)
    {
        Open(JSON_OBJ);
        return true;
    }
    bool on_object_end(std::size_t, bj::error_code&) { return Close(); }

    bool on_string_part(bj::string_view s, std::size_t, bj::error_code&)
    {
        strPart.append(s.data(), s.size());
        return true;
    }
    bool on_string(bj::string_view s, std::size_t, bj::error_code&)
    {
        strPart.append(s.data(), s.size());
        Add(CJsonValue(std::move(strPart)));
        strPart.clear();
        return true;
    }
    bool on_key_part(bj::string_view s, std::size_t, bj::error_code&)
    {
        strKey.append(s.data(), s.size());
        return true;
    }
    bool on_key(bj::string_view s, std::size_t, bj::error_code&)
    {
        strKey.append(s.data(), s.size());
        return true;
    }

    bool on_number_part(bj::string_view s, bj::error_code&)
    {
        strPart.append(s.data(), s.size());
        return true;
    }
    bool on_int64(int64_t n, bj::string_view, bj::error_code&)
    {
        strPart.clear();
        Add(CJsonValue(n));
        return true;
    }
    bool on_uint64(uint64_t n, bj::string_view, bj::error_code&)
    {
        strPart.clear();
        Add(CJsonValue(n));
        return true;
    }
    // Read again from its text, rounded correctly. Out of range, the parser's
    // own reading tells an underflow (towards zero, kept) from an overflow
    // (refused).
    bool on_double(double dParsed, bj::string_view s, bj::error_code& ec)
    {
        strPart.append(s.data(), s.size());
        double d = 0;
        auto read = std::from_chars(strPart.data(), strPart.data() + strPart.size(), d);
        strPart.clear();
        if (read.ec == std::errc::result_out_of_range && std::isfinite(dParsed) &&
            std::fabs(dParsed) < 1) {
            d = dParsed;
        } else if (read.ec != std::errc()) {
            ec = bj::error::exponent_overflow;
            return false;
        }
        Add(CJsonValue(d));
        return true;
    }
    bool on_bool(bool f, bj::error_code&)
    {
        Add(CJsonValue(f));
        return true;
    }
    bool on_null(bj::error_code&)
    {
        Add(CJsonValue());
        return true;
    }
    bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
    bool on_comment(bj::string_view, bj::error_code&) { return true; }

private:
    // An open container: its kind, where its items begin on vItems, and the
    // name under which it will enter its parent.
    struct COpen {
        JsonType type;
        size_t nFirstItem;
        std::string strName;
    };
    std::vector<COpen> vOpen;
    // The items read so far of every open container, innermost last (array
    // elements with empty names); a closed container takes its own at once,
    // in a vector of the exact size.
    std::vector<CJsonMember> vItems;
    std::string strKey;   // the name of the next member of the innermost object
    std::string strPart;  // a string or number read so far

    void Open(JsonType type)
    {
        vOpen.push_back(COpen{type, vItems.size(), std::move(strKey)});
        strKey.clear();
    }
    bool Close()
    {
        COpen open = std::move(vOpen.back());
        vOpen.pop_back();
        const auto itFirst = vItems.begin() + std::ptrdiff_t(open.nFirstItem);
        CJsonValue container;
        if (open.type == JSON_ARRAY) {
            CJsonArray vArray;
            vArray.reserve(size_t(vItems.end() - itFirst));
            for (auto it = itFirst; it != vItems.end(); ++it)
                vArray.push_back(std::move(it->second));
            container = CJsonValue(std::move(vArray));
        } else {
            container = CJsonValue(CJsonObject(std::make_move_iterator(itFirst), std::make_move_iterator(vItems.end())));
        }
        vItems.erase(itFirst, vItems.end());
        strKey = std::move(open.strName);
        Add(std::move(container));
        return true;
    }
    void Add(CJsonValue value)
    {
        if (vOpen.empty())
            result = std::move(value);
        else
            vItems.emplace_back(std::move(strKey), std::move(value));
        strKey.clear();
    }
};

}  // namespace

bool ReadJson(const std::string& str, CJsonValue& value)
{
    bj::parse_options options;
    options.max_depth = MAX_JSON_DEPTH;
    options.allow_invalid_utf8 = true;
    bj::basic_parser<CJsonBuilder> parser(options);
    bj::error_code ec;
    size_t nUsed = parser.write_some(false, str.data(), str.size(), ec);
    if (ec || !parser.done() || nUsed != str.size())
        return false;
    value = std::move(parser.handler().result);
    return true;
}
