// A LevelDB write batch that answers lookups of its own keys at once. Beside
// the leveldb::WriteBatch, which is what gets committed, it keeps an index
// from every key the batch touches to the batch's last operation on it: the
// value of a put, or an erase mark. So the last operation on a key wins, as
// it does when the batch is applied, and a read inside an open batch costs
// one lookup instead of a replay of the whole batch.
#ifndef QUORVELLA_CHAIN_INDEXEDBATCH_H
#define QUORVELLA_CHAIN_INDEXEDBATCH_H

#include <leveldb/write_batch.h>

#include <string>
#include <unordered_map>

class CIndexedBatch
{
public:
    // The batch's last operation on a key.
    struct Entry {
        bool fErased;
        std::string strValue;  // empty after an erase
    };

    void Put(std::string strKey, std::string strValue);
    void Delete(const std::string& strKey);

    // The last operation on the key, or null when the batch leaves it alone;
    // the entry lives as long as the batch and follows later operations.
    const Entry* Find(const std::string& strKey) const;

    // The operations in the order they were added, for the commit.
    leveldb::WriteBatch* Batch() { return &batch; }

private:
    leveldb::WriteBatch batch;
    std::unordered_map<std::string, Entry> mapLast;
};

#endif  // QUORVELLA_CHAIN_INDEXEDBATCH_H
