#pragma once

#include "mainwindow/listmodel.h"

// What the main grid asks of a list: the shown text of every visible cell of
// a screen of rows.
namespace ListScreen {

// The rows a screen of the grid shows (a maximised main window on a 1080p screen).
constexpr int rows = 30;

// The screen of rows from `first`.
void show(const ListModel &model, ListMode mode, int first);

// A list as the main window opens it: the first page read and the first
// screen shown; the rest of the list follows in the background.
void open(ListModel &model, ListMode mode, const ListQuery &query);

// The statement of the first page, as the list runs it.
BoundSql firstPage(const ListQuery &query);

} // namespace ListScreen
