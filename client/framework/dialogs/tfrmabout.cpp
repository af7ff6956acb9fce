// The about box.
#include "client/framework/dialogs/tfrmabout.h"
#include "common/applicationtitle.h"

#include "common/fileversion.h"
#include "common/uilook.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zelkor::client {

// Shows a modal box with the program's name and version. Execute creates the box held in this
// global pointer, gives it the title, runs it and frees it. Showing it triggers FormShow, which
// replaces the texts set by the constructor, so the title has to be assigned before exec.
TFrmAbout *FrmAbout = nullptr;

TFrmAbout::TFrmAbout(QWidget *parent)
    : TZKRForm(parent),
      ProgramFile(QCoreApplication::applicationFilePath())
{
    setBorderStyle(BorderStyle::Dialog);
    setPosition(Position::ScreenCenter);
    setWindowTitle(QStringLiteral("关于本系统"));

    auto *title = new QLabel(QStringLiteral("Zelkor CRM"), this);
    title->setFont(HeiFont(22, true));
    title->setAlignment(Qt::AlignCenter);

    auto *nameLabel = new QLabel(QStringLiteral("程序名称："), this);
    lbCaption = new QLabel(QStringLiteral("Zelkor客户关系管理软件"), this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    lbVersion = new QLabel(QStringLiteral("程序版本：V1.0"), this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(32, 8, 32, 8);
    fields->setVerticalSpacing(10);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(lbCaption, 0, 1);
    fields->addWidget(lbVersion, 1, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 12);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(bevel);
    layout->addLayout(buttons);

    resize(360, sizeHint().height());
    setFixedSize(size());
}

TFrmAbout::~TFrmAbout()
{
    // Clears the global only if it points to this very box, so deleting another instance leaves it
    // alone.
    if (FrmAbout == this)
        FrmAbout = nullptr;
}

void TFrmAbout::Execute()
{
    if (!FrmAbout)
        FrmAbout = new TFrmAbout;
    // The guard frees the box on every way out of the function, so each call starts with a new
    // one.
    const auto freeBox = qScopeGuard([] {
        delete FrmAbout;
        FrmAbout = nullptr;
    });
    FrmAbout->Title = ApplicationTitle();
    FrmAbout->exec();
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored, and need no new texts.
    if (!event->spontaneous())
        FormShow();
    TZKRForm::showEvent(event);
}

void TFrmAbout::FormShow()
{
    if (!Title.isEmpty())
        lbCaption->setText(Title);
    int major = 0, minor = 0, release = 0, build = 0;
    if (GetFileVersion(ProgramFile, major, minor, release, build))
        lbVersion->setText(QStringLiteral("程序版本：V%1.%2.%3").arg(major).arg(minor).arg(release));
}

} // namespace zelkor::client
