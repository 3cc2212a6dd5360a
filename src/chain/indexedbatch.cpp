#include "chain/indexedbatch.h"

void CIndexedBatch::Put(const std::string& strKey, const std::string& strValue)
{
    batch.Put(strKey, strValue);
    Entry& entry = mapLast[strKey];
    entry.fErased = false;
    entry.strValue = strValue;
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
