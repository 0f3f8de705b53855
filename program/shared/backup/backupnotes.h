#pragma once

#include "backupgenerations.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the program notes beside the exit backups of one kind, in a hidden
// file next to the newest (bak/.clcrm.db.notes, bak/.clcrm.dump.notes):
//  - what each backup was read to hold, so that a dump is read once, not at
//    every exit; a file is known by its size and time as well as its name;
//  - the backups held, until which day, and what each holds, kept after the
//    owner deleted one by hand until that day;
//  - the decline the shop is in, when it is in one (KeepingRule);
//  - what the owner has been told once.
// Deleted by hand, it costs one reading of the backups, and the holds.
class BackupNotes
{
public:
    struct Hold
    {
        QString name; // the backup's file name in bak
        QDateTime made;
        QDate until; // the last day it is held
        BackupGenerations::Holdings holds;
        QDateTime since = {}; // the exit that held it; unknown in notes of earlier versions
        // What the backup of that exit held: the loss it was held for;
        // unknown in notes of earlier versions.
        std::optional<BackupGenerations::Holdings> left = {};
        QString decline = {}; // the decline it was held in (Decline::id); empty in notes of earlier versions
        // Whether it holds as much as the shop held before that decline, in
        // both counts: the shop from before its first loss.
        bool asBefore = false;
    };

    // A loss that goes on over several exits, one decline however many
    // backups it holds (KeepingRule says when it goes on).
    struct Decline
    {
        QString id; // when the exit that found it was, ISO
        BackupGenerations::Holdings from; // what the shop held before it
    };

    // The notes beside `newest` (the fixed name of the kind).
    explicit BackupNotes(const QString &newest);

    // What the backup at `path` holds: as noted, or read now and noted;
    // nothing when it cannot be read (`why` says why).
    std::optional<BackupGenerations::Holdings> holdings(const QString &path, QString *why);

    const QList<Hold> &holds() const { return m_holds; }
    bool isHeld(const QString &path) const;
    void hold(const Hold &hold);
    // Forgets the holds whose last day is before `today`, and the decline
    // once none of its holds is left.
    void endHoldsBefore(const QDate &today);

    // The decline the shop is in; nothing when it is in none.
    const std::optional<Decline> &decline() const { return m_decline; }
    void setDecline(const std::optional<Decline> &decline) { m_decline = decline; }
    // The newest backup made before the last decline ended: none made
    // before it starts another. Null when none ended.
    QDateTime declineEndedAfter() const { return m_declineEndedAfter; }
    void setDeclineEndedAfter(const QDateTime &made) { m_declineEndedAfter = made; }

    // Whether the owner was told that the backup at `path` cannot be read.
    bool toldUnreadable(const QString &path) const;
    void tellUnreadable(const QString &path);
    // Whether the owner was told that pg_restore, which reads the dumps, is
    // missing; forgotten once it is there, so that it is told again when it
    // goes.
    bool toldNoRestore() const { return m_toldNoRestore; }
    void setToldNoRestore(bool told) { m_toldNoRestore = told; }

    // Writes the notes, forgetting what they said of files no longer among
    // `present` (a hold stays until its day). False when they cannot be
    // written; the next exit then reads the backups again.
    bool save(const QStringList &present);

    // Where the notes of the backups beside `newest` are kept.
    static QString pathFor(const QString &newest);

private:
    QString m_path;
    QHash<QString, BackupGenerations::Holdings> m_read; // by the file's identity
    QList<Hold> m_holds;
    std::optional<Decline> m_decline;
    QDateTime m_declineEndedAfter;
    QStringList m_toldUnreadable; // file names
    bool m_toldNoRestore = false;
};
