#pragma once

#include "ImageEntry.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The named picture list every drawing call looks its pictures up in.  Names
// are compared without regard to letter case; the first entry of a name wins.
class TDXImageList
{
public:
    TDXImageList();
    ~TDXImageList();
    TDXImageList(const TDXImageList &) = delete;
    TDXImageList &operator=(const TDXImageList &) = delete;

    // Adds an empty entry; the list owns it and it stays at this address.
    ImageEntry &add(const QString &name = {});
    // Throws DXError "Image 'NAME' not found" when no entry has that name.
    ImageEntry &find(const QString &name) const;
    // The same lookup without the error: nullptr when missing.
    ImageEntry *lookup(const QString &name) const;

    int count() const { return static_cast<int>(m_entries.size()); }
    ImageEntry &at(int index) const { return *m_entries.at(static_cast<size_t>(index)); }
    void clear();

private:
    friend class ImageEntry;

    std::vector<std::unique_ptr<ImageEntry>> m_entries;
    // Lower-cased name -> entry, rebuilt after an add or a rename.
    mutable QHash<QString, ImageEntry *> m_index;
    mutable bool m_indexStale = false;
};
