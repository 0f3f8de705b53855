#pragma once

#include "memberfiles.h"

class QWidget;

// Copies a file the operator chose for a member beside the database. A copy
// that fails is reported; the member is then saved without that file.
// Returns the stored name, empty when nothing was copied.
QString copyChosenFile(QWidget *parent, const QString &source, MemberFiles::Kind kind);
