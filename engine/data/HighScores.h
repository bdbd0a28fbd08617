// High-score tables: ranked (score, date, name) entries read from
// highscores.dat in the documents folder.
#pragma once

#include "engine/core/String.h"
#include "engine/data/SimpleXML.h"

#include <cstdint>

namespace Tolva {

class HighScoreEntry {
public:
    HighScoreEntry() = default;
    ~HighScoreEntry() { delete[] m_name; }
    HighScoreEntry(const HighScoreEntry &) = delete;
    HighScoreEntry &operator=(const HighScoreEntry &) = delete;

    // Gives the entry room for `capacity` name characters and the default values.
    void SetCapacity(unsigned capacity);
    // Stores score and date and copies the name (null stands for "You"), cut to
    // the capacity, with each double quote turned into an apostrophe.
    void Set(uint32_t score, uint32_t date, const char *name);
    void Swap(HighScoreEntry &other);
    // Whether this entry ranks above `other`: a higher score, or the same score
    // reached earlier.
    bool RanksAbove(const HighScoreEntry &other) const;

    uint32_t Score() const { return m_score; }
    uint32_t Date() const { return m_date; }
    const char *Name() const { return m_name != nullptr ? m_name : ""; }

private:
    uint32_t m_score = 0;
    uint32_t m_date = 0;
    unsigned m_capacity = 0;
    char *m_name = nullptr;
};

class HighScoreTable {
public:
    HighScoreTable() = default;
    ~HighScoreTable() { delete[] m_entries; }
    HighScoreTable(const HighScoreTable &) = delete;
    HighScoreTable &operator=(const HighScoreTable &) = delete;

    void Setup(unsigned id, unsigned count, unsigned nameLength);
    // index < 0: ranked insertion, answering the rank (1 = best) or 0 when the
    // newcomer ranks below every kept entry. Otherwise stores at that place
    // and answers index + 1, or 0 when the index is out of range.
    unsigned Add(uint32_t score, uint32_t date, const char *name, int index);

    unsigned Count() const { return m_count; }
    unsigned Id() const { return m_id; }
    const HighScoreEntry &Entry(unsigned i) const { return m_entries[i]; }

private:
    void Rerank();

    HighScoreEntry *m_entries = nullptr; // count ranked entries and one spare
    unsigned m_count = 0;
    unsigned m_id = 0;
};

class HighScores : public SimpleXML {
public:
    // The store of the documents folder's highscores.dat.
    static HighScores *Instance();

    explicit HighScores(const char *path);
    ~HighScores() override;

    // Makes the tables and loads the file; does nothing when tables exist.
    void Setup(unsigned tables, unsigned entries, unsigned nameLength);
    unsigned Add(unsigned table, uint32_t score, uint32_t date, const char *name, int index);
    // Reads the file into the tables; a missing file keeps the defaults.
    void Load();

    unsigned TableCount() const { return m_tableCount; }
    const HighScoreTable &Table(unsigned i) const { return m_tables[i]; }

    bool OnElementStart(StringView name, const StringPairs &attributes) override;
    bool OnElementEnd(StringView name) override;

private:
    HighScoreTable *m_tables = nullptr;
    unsigned m_tableCount = 0;
    unsigned m_tableId = 0;
    uint32_t m_score = 0;
    uint32_t m_date = 0;
    int m_entryIndex = 0;
    StringDyn m_name;
    StringDyn m_path;
};

} // namespace Tolva
