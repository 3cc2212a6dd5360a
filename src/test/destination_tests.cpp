/*
 * Pins down the stream bytes of the key and script ids, and the numbering, order and equality of
 * the variant that holds them. A shared helper fills ids with consecutive byte values, so a
 * reversed or shifted byte shows. The tests share no state.
 */
#include "destination.h"
#include "key.h"
#include "serialize.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>

namespace {

template <typename Id>
Id IdOf(unsigned char cFirst)
{
    Id id;
    for (unsigned int i = 0; i < id.size(); i++)
        id.begin()[i] = static_cast<unsigned char>(cFirst + i);
    return id;
}

}  // namespace

TEST(Destination, IdsAreTwentyBytesInStoredOrder)
{
    CKeyID keyID = IdOf<CKeyID>(1);
    CScriptID scriptID = IdOf<CScriptID>(1);
    static_assert(sizeof(CKeyID) == 20 && sizeof(CScriptID) == 20, "ids carry no further fields");
    CDataStream ss(STREAM_DISK, CLIENT_NUMBER);
    ss << keyID << scriptID;
    std::string strExpect;
    for (int i = 1; i <= 20; i++)
        strExpect += char(i);
    // Neither id writes a length or type mark, so a reader must know which kind comes next.
    EXPECT_EQ(ss.str(), strExpect + strExpect);
    CKeyID keyRead;
    ss >> keyRead;
    EXPECT_EQ(keyRead, keyID);
}

TEST(Destination, AlternativesAndOrder)
{
    static_assert(std::is_same_v<std::variant_alternative_t<0, CDestination>, CNoDestination>);
    static_assert(std::is_same_v<std::variant_alternative_t<1, CDestination>, CKeyID>);
    static_assert(std::is_same_v<std::variant_alternative_t<2, CDestination>, CScriptID>);
    EXPECT_EQ(CDestination().index(), 0u);

    // The address book keys its entries by destination.
    std::map<CDestination, int> mapBook;
    // Entries go in against the expected order. A variant compares its index before its value, so
    // this script id sorts even after the key id starting at 9.
    mapBook[IdOf<CScriptID>(1)] = 4;
    mapBook[IdOf<CKeyID>(9)] = 3;
    mapBook[IdOf<CKeyID>(1)] = 2;
    mapBook[CNoDestination()] = 1;
    // Equals the previous key, so five assignments leave four entries.
    mapBook[CNoDestination()] = 1;
    ASSERT_EQ(mapBook.size(), 4u);
    int nExpect = 1;
    for (const auto& item : mapBook)
        EXPECT_EQ(item.second, nExpect++);

    // The same 20 bytes as a key id and as a script id are different destinations.
    EXPECT_NE(CDestination(IdOf<CKeyID>(1)), CDestination(IdOf<CScriptID>(1)));
    EXPECT_EQ(CDestination(IdOf<CKeyID>(1)), CDestination(CKeyID(IdOf<Digest160>(1))));
}
