#pragma once

#include "importsource.h"

#include <memory>

// An Access database file (Jet 3 and Jet 4, .mdb) read through libmdb. The
// file is opened read only and never written.
class AccessFile : public ImportSource
{
public:
    // The file, or null when it cannot be read as an Access database
    // (missing, damaged, locked, or not an Access file at all).
    static std::unique_ptr<AccessFile> open(const QString &path);
    ~AccessFile() override;

    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) override;

private:
    struct Handle;
    explicit AccessFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};
