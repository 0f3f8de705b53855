#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstring>

// A disk without room for the backups while it lives, as SQLite and pg_dump
// meet it: SQLite's writes into a backup's part ("….part") end in
// SQLITE_FULL, the files the program opens otherwise as ever; and pg_dump
// (found first on PATH, a stand-in in `folder`) writes a little of its file
// and ends with "No space left on device".
class FullDisk
{
public:
    explicit FullDisk(const QString &folder)
        : m_path(qgetenv("PATH"))
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "clhy-full-disk";
        m_vfs.pAppData = this;
        m_vfs.xOpen = &FullDisk::open;
        sqlite3_vfs_register(&m_vfs, 1);

        QDir().mkpath(folder);
        const QString pgDump = folder + QStringLiteral("/pg_dump");
        QFile script(pgDump);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\n"
                         "for a; do case \"$a\" in --file=*) printf 'PGDMP' > \"${a#--file=}\";; esac; done\n"
                         "echo 'pg_dump: error: could not write to output file: No space left on device' >&2\n"
                         "exit 1\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", folder.toUtf8() + ':' + m_path);
    }
    ~FullDisk()
    {
        qputenv("PATH", m_path);
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    static int full(sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_FULL; }

    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *self = static_cast<FullDisk *>(vfs->pAppData);
        const int rc = self->m_real->xOpen(self->m_real, name, file, flags, outFlags);
        const char *suffix = ".part";
        const size_t length = name ? std::strlen(name) : 0;
        if (rc != SQLITE_OK || !file->pMethods || length < 5 || std::strcmp(name + length - 5, suffix) != 0)
            return rc;
        // The part's own methods, but for its writes.
        self->m_partMethods = *file->pMethods;
        self->m_partMethods.xWrite = &FullDisk::full;
        file->pMethods = &self->m_partMethods;
        return rc;
    }

    QByteArray m_path;
    sqlite3_vfs *m_real;
    sqlite3_vfs m_vfs;
    sqlite3_io_methods m_partMethods;
};
