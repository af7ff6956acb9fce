#pragma once
// TFrmNav: the navigation page, a tab that shows one picture of the system's
// modules, their main functions and how the work flows between them.

#include "common/tzkrform.h"

#include <QImage>

class QLabel;

namespace zelkor::client {

class TFrmNav : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmNav(QWidget *parent = nullptr);
    ~TFrmNav() override;

    // The picture: painted once per call, the same every time.
    static QImage NavigationDiagram();

    QLabel *Image1 = nullptr;

private:
    void FormCreate();
};

// The navigation page while its tab is open; cleared when the page is freed.
extern TFrmNav *FrmNav;

} // namespace zelkor::client
