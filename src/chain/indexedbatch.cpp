/*
 * Applies each operation to the LevelDB batch and to the index alike, so the two agree on a key's
 * last operation.
 */
#include "chain/indexedbatch.h"

#include <utility>

void CIndexedBatch::Put(std::string strKey, std::string strValue)
{
    batch.Put(strKey, strValue);
    // The batch has copied both strings by now, so they may be moved.
    Entry& entry = mapLast[std::move(strKey)];
    entry.fErased = false;
    entry.strValue = std::move(strValue);
}

void CIndexedBatch::Delete(const std::string& strKey)
{
    batch.Delete(strKey);
    Entry& entry = mapLast[strKey];
    entry.fErased = true;
    entry.strValue.clear();
}

const CIndexedBatch::Entry* CIndexedBatch::Find(const std::string& strKey) const
{
    auto it = mapLast.find(strKey);
    return it == mapLast.end() ? nullptr : &it->second;
}
