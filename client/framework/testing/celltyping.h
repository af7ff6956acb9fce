#pragma once
// Typing into a cell of a data grid as a person does, for the tests of the
// windows whose grids take typed values: the cell is opened by a double
// click, by a click and F2 (not on a card, where F2 is 上一条), or by typing on it; Latin text goes key by key,
// any other text as an input method commits it; the cell is left by Tab,
// Enter, a click on another cell, or not at all (a button is pressed next).

#include <QString>

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client::testing {

enum class CellOpening { DoubleClick, F2, Typing };
enum class CellLeaving { Tab, Enter, Click, StaysOpen };

// Types text into the grid's cell of field on the table's current row. A
// failure to open the cell is reported to the running test.
void TypeIntoCell(widgets::DataGrid *grid, const QString &field, const QString &text, CellOpening opening,
                  CellLeaving leaving);

} // namespace zelkor::client::testing
