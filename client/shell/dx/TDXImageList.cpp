/*
 * Owns entries through unique_ptrs in insertion order and answers name lookups through a
 * lower-cased hash rebuilt lazily on the first lookup after it goes stale.
 */
#include "TDXImageList.h"

#include "DXError.h"

TDXImageList::TDXImageList() = default;

TDXImageList::~TDXImageList()
{
    for (auto &entry : m_entries)
        entry->m_owner = nullptr;
}

ImageEntry &TDXImageList::add(const QString &name)
{
    m_entries.push_back(std::make_unique<ImageEntry>(name));
    m_entries.back()->m_owner = this;
    m_indexStale = true;
    return *m_entries.back();
}

void TDXImageList::clear()
{
    m_entries.clear();
    m_index.clear();
    m_indexStale = false;
}

ImageEntry *TDXImageList::lookup(const QString &name) const
{
    if (m_indexStale) {
        m_index.clear();
        m_index.reserve(static_cast<qsizetype>(m_entries.size()));
        for (const auto &entry : m_entries) {
            const QString key = entry->name().toLower();
            // Skipping keys already present means a later entry with the same name never shadows
            // an earlier one.
            if (!m_index.contains(key))
                m_index.insert(key, entry.get());
        }
        m_indexStale = false;
    }
    // The query is lower-cased the same way, so "Hero" and "HERO" find the same entry.
    return m_index.value(name.toLower(), nullptr);
}

ImageEntry &TDXImageList::find(const QString &name) const
{
    if (ImageEntry *entry = lookup(name))
        return *entry;
    throw DXError(QStringLiteral("Image '%1' not found").arg(name).toStdString());
}
