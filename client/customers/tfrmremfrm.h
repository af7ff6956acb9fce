#pragma once
// TFrmRemFrm: the birthday notice. It slides in from the left edge of the
// work area at mid-height, stays ten seconds and slides out again; each
// count has a "查看" button (hidden for 0) that opens the list of those
// contacts and afterwards shows a new notice with the same counts. Several
// notices may be open at once; those still open when the program ends are freed.

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace zelkor::client {

class TFrmRemFrm : public QWidget
{
    Q_OBJECT
public:
    TFrmRemFrm();
    ~TFrmRemFrm() override;

    // Stores the counts, hides the 查看 button of a 0, writes the labels.
    void SetCounts(int today, int tomorrow, int nextSevenDays);
    // Shows the notice without activating it at its starting point.
    void StartShowing();
    // Starts sliding out (关闭, the end of the stay, a 查看 button).
    void StartHiding();

    QLabel *lblToday = nullptr, *lblTomorrow = nullptr, *lblNextSeven = nullptr;
    QPushButton *btnToday = nullptr, *btnTomorrow = nullptr, *btnNextSeven = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *tmrSlideIn = nullptr, *tmrSlideOut = nullptr, *tmrStay = nullptr;

    // The notices open now.
    static const QList<TFrmRemFrm *> &OpenNotices();
    // Frees the notices still open (at the end of the program).
    static void FreeOpenNotices();

    int Today() const { return m_counts[0]; }
    int Tomorrow() const { return m_counts[1]; }
    int NextSeven() const { return m_counts[2]; }

private:
    void slideIn();
    void slideOut();
    void showList(int window);
    int speed() const { return m_step * 3 / 11 + 1; }

    int m_counts[3] = {0, 0, 0};
    int m_step = 0;
    int m_left = 0;  // the left edge as the notice last placed itself
};

// Creates a new notice (no owner) with the counts and shows it.
void ShowBirthdayToast(int today, int tomorrow, int nextSevenDays);

} // namespace zelkor::client
