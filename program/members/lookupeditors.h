#pragma once

#include "lookuplisteditor.h"

// The editors of the four lists that can be edited.

// Member types, with their discount rate and consumption bounds.
class setclient_type : public LookupListEditor
{
    Q_OBJECT
public:
    explicit setclient_type(QWidget *parent = nullptr);
};

// Consumption modes.
class setclientsource : public LookupListEditor
{
    Q_OBJECT
public:
    explicit setclientsource(QWidget *parent = nullptr);
};

// Interaction types.
class setregarding : public LookupListEditor
{
    Q_OBJECT
public:
    explicit setregarding(QWidget *parent = nullptr);
};

// Feedback types.
class SetServiceType : public LookupListEditor
{
    Q_OBJECT
public:
    explicit SetServiceType(QWidget *parent = nullptr);
};
