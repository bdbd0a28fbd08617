#include "engine/data/Settings.h"

#include "engine/core/Hash.h"
#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Tolva {

namespace {

const char *const kKeys[Settings::kSwitches] = {
    "sound", "music", "online_highscores", "button_mode", "setting1",
    "setting2", "setting3", "setting4", "setting5",
};

constexpr NameHash kRoot = HashName("settings");

} // namespace

Settings *Settings::Instance()
{
    static Settings instance(PathBuilder::Instance()->Build("settings.xml", PathKind_Document).CStr());
    return &instance;
}

Settings::Settings(const char *path) : m_path(path)
{
    SkipBlankText(true);
    RemoveLeftoverTemporaries(m_path.CStr());
    Load();
}

void Settings::Load()
{
    // Nothing at the path is the first start. A path that cannot even be looked
    // at (a data folder that is a file, or one that cannot be searched) holds no
    // settings either: the folder's own failure is told where it is made.
    struct stat info;
    if (lstat(m_path.CStr(), &info) != 0) {
        // The defaults; where the folder cannot hold a file, saving is not
        // tried either (told once, where the folder is made).
        m_folderUnusable = errno != ENOENT;
        return;
    }
    StringDyn text;
    FileRead_Status status = FileRead_Ok;
    if (text.LoadFromFile(m_path.CStr(), kFileLimit_Document, &status)) {
        m_recognised = false;
        const bool whole = Parse(text.CStr(), text.Length());
        Release();
        if (whole && m_recognised) {
            m_savedFlags = m_flags;
            m_fileCurrent = true;
            return;
        }
        if (!whole) {
            StringDyn consequence("the defaults are used, and the file will be kept as ");
            consequence.Append(m_path);
            consequence.Append(".bad");
            ReportBroken(m_path.CStr(), ErrorLine(), consequence.CStr());
        } else {
            Report(m_path.CStr(), "holds no settings; the defaults are used, and the file will be kept as %s.bad",
                   m_path.CStr());
        }
    }
    // A file that could not be read was reported with its reason; either way
    // it is kept aside before the first write, and told no more.
    m_flags = 0xFFFFFFFFu;
    m_keepAside = true;
}

Settings::~Settings()
{
    SaveIfChanged();
}

void Settings::SaveIfChanged()
{
    if (!m_fileCurrent || m_savedFlags != m_flags) {
        Save();
    }
}

bool Settings::Set(unsigned bit, bool on)
{
    const bool was = IsOn(bit);
    if (bit < 32) {
        if (on) {
            m_flags |= 1u << bit;
        } else {
            m_flags &= ~(1u << bit);
        }
    }
    if (was != IsOn(bit) && !(m_fileCurrent && m_savedFlags == m_flags)) {
        Save();
    }
    return was;
}

const char *Settings::Key(unsigned bit)
{
    return bit < kSwitches ? kKeys[bit] : "";
}

StringDyn Settings::ToText() const
{
    StringDyn text;
    text.Append("<settings>");
    for (unsigned bit = 0; bit < kSwitches; ++bit) {
        text.AppendFormat("<%s value=\"%u\"/>", kKeys[bit], IsOn(bit) ? 1u : 0u);
    }
    text.Append("</settings>");
    return text;
}

bool Settings::Save()
{
    if (m_folderUnusable) {
        return false;
    }
    if (m_keepAside) {
        StringDyn aside(m_path);
        aside.Append(".bad");
        if (std::rename(m_path.CStr(), aside.CStr()) != 0 && errno != ENOENT) {
            Report(m_path.CStr(), "could not be kept as %s (%s); not replaced, so the settings are not saved",
                   aside.CStr(), std::strerror(errno));
            return false;
        }
        m_keepAside = false;
    }
    const StringDyn text = ToText();
    if (!ReplaceFile(m_path.CStr(), text.CStr(), text.Length())) {
        Report(m_path.CStr(), "could not be saved: %s; the changed settings last only until the game ends",
               std::strerror(errno));
        m_fileCurrent = false;
        return false;
    }
    m_savedFlags = m_flags;
    m_fileCurrent = true;
    return true;
}

bool Settings::OnElementStart(StringView name, const StringPairs &attributes)
{
    const NameHash hash = name.Hash();
    if (hash == kRoot) {
        m_recognised = true;
        return true;
    }
    for (unsigned bit = 0; bit < kSwitches; ++bit) {
        if (hash == HashName(kKeys[bit])) {
            m_recognised = true;
            const bool on = attributes.Get("value", 5).ToBool();
            m_flags = on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit));
            break;
        }
    }
    return true;
}

} // namespace Tolva
