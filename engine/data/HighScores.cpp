/*
 * Keeps ranked score tables and fills them from an XML file. Setup makes the tables with default
 * entries and then loads the file, so until it has run there is no table to add to. During the
 * parse, the element callbacks gather one entry's values in members and pass them on at its
 * closing tag through the same Add that callers use. Entries from the file go to fixed places in
 * file order, and the table's closing tag brings them into rank order.
 */
#include "engine/data/HighScores.h"

#include "engine/core/Hash.h"
#include "engine/data/PathBuilder.h"

#include <climits>
#include <ctime>
#include <utility>

namespace Tolva {

namespace {
constexpr NameHash kTable = HashName("table");
constexpr NameHash kEntry = HashName("entry");
constexpr NameHash kScore = HashName("score");
constexpr NameHash kDate = HashName("date");
constexpr NameHash kName = HashName("name");
} // namespace

void HighScoreEntry::SetCapacity(unsigned capacity)
{
    delete[] m_name;
    m_capacity = capacity;
    // The buffer must exist before Set runs, as Set leaves the name alone without one. The extra
    // character is for the closing zero; with a capacity of 4 the default name becomes "No e".
    m_name = new char[capacity + 1];
    Set(0, 0, "No entry");
}

void HighScoreEntry::Set(uint32_t score, uint32_t date, const char *name)
{
    m_score = score;
    m_date = date;
    if (m_name == nullptr) {
        return;
    }
    if (name == nullptr) {
        name = "You";
    }
    for (unsigned i = 0; i < m_capacity; ++i) {
        const char c = name[i];
        m_name[i] = (c == '"') ? '\'' : c;
        if (c == 0) {
            break;
        }
    }
    // Needed when the name fills the buffer, because the loop then ends before it has copied a
    // zero.
    m_name[m_capacity] = 0;
}

void HighScoreEntry::Swap(HighScoreEntry &other)
{
    std::swap(m_score, other.m_score);
    std::swap(m_date, other.m_date);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_name, other.m_name);
}

bool HighScoreEntry::RanksAbove(const HighScoreEntry &other) const
{
    return m_score > other.m_score || (m_score == other.m_score && m_date < other.m_date);
}

void HighScoreTable::Setup(unsigned id, unsigned count, unsigned nameLength)
{
    delete[] m_entries;
    m_id = id;
    m_count = count;
    m_entries = new HighScoreEntry[count + 1];
    for (unsigned i = 0; i <= count; ++i) {
        m_entries[i].SetCapacity(nameLength);
    }
}

void HighScoreTable::Rerank()
{
    // An insertion sort: the tables hold a handful of entries, and only the
    // spare one is out of place after an insertion.
    for (unsigned i = 1; i <= m_count; ++i) {
        // With 50, 30, 10 and a spare of 40, the 40 passes 10 and 30 and stops below 50; the 10
        // ends up in the spare place, outside the ranking.
        for (unsigned j = i; j > 0 && m_entries[j].RanksAbove(m_entries[j - 1]); --j) {
            m_entries[j].Swap(m_entries[j - 1]);
        }
    }
}

unsigned HighScoreTable::Add(uint32_t score, uint32_t date, const char *name, int index)
{
    if (m_entries == nullptr) {
        return 0;
    }
    if (date == 0) {
        date = static_cast<uint32_t>(std::time(nullptr));
    }
    if (index < 0) {
        m_entries[m_count].Set(score, date, name);
        Rerank();
        // The swaps may have moved the newcomer, so it is looked up by score and date. The spare
        // place is not searched.
        for (unsigned i = 0; i < m_count; ++i) {
            if (m_entries[i].Score() == score && m_entries[i].Date() == date) {
                return i + 1;
            }
        }
        return 0;
    }
    if (static_cast<unsigned>(index) < m_count) {
        // Stored without ranking; the next call with a negative index sorts the table again.
        m_entries[index].Set(score, date, name);
        return static_cast<unsigned>(index) + 1;
    }
    return 0;
}

HighScores *HighScores::Instance()
{
    // Built on the first call, which fixes the path; a document prefix set later has no effect on
    // it.
    static HighScores instance(PathBuilder::Instance()->Build("highscores.dat", PathKind_Document).CStr());
    return &instance;
}

HighScores::HighScores(const char *path) : m_path(path)
{
    SkipBlankText(true);
}

HighScores::~HighScores()
{
    delete[] m_tables;
}

void HighScores::Setup(unsigned tables, unsigned entries, unsigned nameLength)
{
    if (m_tables != nullptr) {
        return;
    }
    m_tables = new HighScoreTable[tables];
    m_tableCount = tables;
    for (unsigned i = 0; i < tables; ++i) {
        m_tables[i].Setup(i, entries, nameLength);
    }
    Load();
}

unsigned HighScores::Add(unsigned table, uint32_t score, uint32_t date, const char *name, int index)
{
    for (unsigned i = 0; i < m_tableCount; ++i) {
        if (m_tables[i].Id() == table) {
            return m_tables[i].Add(score, date, name, index);
        }
    }
    return 0;
}

void HighScores::Load()
{
    m_tableId = 0;
    m_entryIndex = 0;
    StringDyn text;
    if (text.LoadFromFile(m_path.CStr(), kFileLimit_Document) && !Parse(text.CStr(), text.Length())) {
        ReportBroken(m_path.CStr(), ErrorLine(), "the scores read before it are kept");
    }
}

bool HighScores::OnElementStart(StringView name, const StringPairs &attributes)
{
    const NameHash hash = name.Hash();
    const StringDyn &value = attributes.Get("value", 5);
    if (hash == kTable) {
        m_tableId = static_cast<unsigned>(value.ToInt());
        m_entryIndex = 0;
    } else if (hash == kEntry) {
        // Without this reset an entry lacking one of its children would take over the previous
        // entry's value.
        m_score = 0;
        m_date = 0;
        m_name.Clear();
    } else if (hash == kScore) {
        m_score = static_cast<uint32_t>(value.ToInt());
    } else if (hash == kDate) {
        m_date = static_cast<uint32_t>(value.ToInt());
    } else if (hash == kName) {
        m_name.Assign(value);
    }
    return true;
}

bool HighScores::OnElementEnd(StringView name)
{
    const NameHash hash = name.Hash();
    if (hash == kEntry) {
        Add(m_tableId, m_score, m_date, m_name.CStr(), m_entryIndex);
        // Past the end of any table further entries are dropped; stop counting there.
        if (m_entryIndex < INT_MAX) {
            // A negative index would mean ranked insertion, so the counter must not overflow.
            ++m_entryIndex;
        }
    } else if (hash == kTable) {
        // A placeholder that ranks below every real entry re-ranks the table just read.
        Add(m_tableId, 0, 0xFFFFFFFFu, "", -1);
    }
    return true;
}

} // namespace Tolva
