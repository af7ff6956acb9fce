/*
 * Edits the settings of the caller display box on three tabs and calibrates its off-hook voltage
 * threshold. The first show fills the controls from the CommParm section of PhoneBoxParm.ini, with
 * a default for each missing key; saving writes the whole set back and starts the phone box again,
 * so that it runs with the new values. ApplyEnablingRules greys out controls whose governing
 * choice is off, without changing their values. Calibration works apart from the file: it drives
 * the open device directly, and its result goes to the device at once.
 */
#include "client/telephony/tfrmcallsetup.h"

#include "client/framework/controls/buttonrow.h"
#include "client/framework/controls/digitkeys.h"
#include "client/framework/controls/readonlybox.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/telephony/callboxes.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/phoneboxsettings.h"
#include "client/telephony/phonedevice.h"
#include "client/telephony/telephonymodule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// These texts are both the list entries and the stored DeviceType value. Rewording kTwoLines would
// make existing two-line settings load as one line.
const QString kTwoLines = QStringLiteral("2路来电设备");
const QString kOneLine = QStringLiteral("1路来电设备");

// LoadSettings compares with exactly "True", case included, so this spelling has to stay the same
// on both sides.
QString flagText(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

// A RIFF file of the WAVE form: what the ring player takes.
bool IsWavFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header holds "RIFF" in bytes 0 to 3, a size in 4 to 7 and "WAVE" in 8 to 11. A shorter
    // file yields fewer than 12 bytes and is refused; the sound data itself is not examined.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// Ends the reading of line 1 and the hourglass however the calibration ends.
struct ReadingGuard {
    // The line handle given by Calibrate. The two flags below tell the destructor what is still
    // open, so Calibrate must set and clear them next to the calls they stand for.
    int line = 0;
    bool reading = false;
    bool cursor = false;
    ~ReadingGuard()
    {
        if (reading)
            PhoneBox().Device().StopReadLineVoltage(line);
        // Unlike the other two, this has no flag: the driver's step goes back to 0 on each exit,
        // so later readings are not taken for part of a calibration.
        PhoneBox().SetVoltageStep(0);
        if (cursor)
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

TFrmCallSetup::TFrmCallSetup(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrmCallSetup"));
    setWindowTitle(QStringLiteral("来电设置及参数配置"));
    setBorderStyle(BorderStyle::Dialog);
    FormCreate();
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("来电设备及参数设置"), this);
    header->setObjectName(QStringLiteral("lbTitle"));
    header->setFont(LargerBoldFont(header->font(), 3));
    auto *hint = new QLabel(QStringLiteral("配置参数保存在本机程序目录下，只影响插在本机的来电显示盒"), this);
    hint->setObjectName(QStringLiteral("lbHint"));
    layout->addWidget(header);
    layout->addWidget(hint);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The build methods create the controls and assign the member pointers, so they have to run
    // before the connections further down use them.
    PageControl->addTab(buildGeneralPage(), QStringLiteral(" 常规设置 "));
    PageControl->addTab(buildDialPage(), QStringLiteral(" 拨号与录音设置 "));
    PageControl->addTab(buildVoltagePage(), QStringLiteral(" 设备电压检测 "));
    layout->addWidget(PageControl);
    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnClose", QStringLiteral("关闭(&C)")}});
    btnSave = buttons[0];
    btnClose = buttons[1];
    // The dialog closes only after a successful save; when writing fails it stays open with the
    // entries intact.
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] {
        if (SaveSettings())
            accept();
    }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // These four boxes and the device type are the choices ApplyEnablingRules reads, so a change
    // to one of them runs it again.
    for (QCheckBox *box : {chkUsePhoneBox, chkCallAddNo, chkCallAddIPNo, chkPlayPhoneWav})
        connect(box, &QCheckBox::toggled, this, Guarded(this, &TFrmCallSetup::ApplyEnablingRules));
    connect(cbDeviceType, &QComboBox::currentIndexChanged, this, Guarded(this, &TFrmCallSetup::ApplyEnablingRules));
    for (QLineEdit *edit : {edtPhoneNum1, edtPhoneNum2, edtVoltage1, edtVoltage2, edtVoltage3})
        edit->installEventFilter(this);
    // Step 1 is the reading off the hook, and another step goes to the on-hook box. Each new
    // reading replaces the one before, so Calibrate uses the last that arrived.
    connect(&PhoneBox(), &PhoneBoxDriver::VoltageRead, this,
            [this](int step, int value) {
                (step == 1 ? edtVoltage2 : edtVoltage3)->setText(QString::number(value));
            });
    resize(520, 420);
}

TFrmCallSetup::~TFrmCallSetup() = default;

QWidget *TFrmCallSetup::buildGeneralPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    const auto check = [page](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, page);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto edit = [page](const char *name) {
        auto *line = new QLineEdit(page);
        line->setObjectName(QLatin1String(name));
        return line;
    };
    chkUsePhoneBox = check("chkUsePhoneBox", QStringLiteral("启用来电显示录音设备"));
    form->addRow(chkUsePhoneBox);
    cbDeviceType = new QComboBox(page);
    cbDeviceType->setObjectName(QStringLiteral("cbDeviceType"));
    // The order matters: index 1 means two lines in LoadSettings, SaveSettings and
    // ApplyEnablingRules.
    cbDeviceType->addItems({kOneLine, kTwoLines});
    form->addRow(QStringLiteral("设备类型："), cbDeviceType);
    edtPhoneNum1 = edit("edtPhoneNum1");
    edtPhoneNum2 = edit("edtPhoneNum2");
    form->addRow(QStringLiteral("线路1号码"), edtPhoneNum1);
    form->addRow(QStringLiteral("线路2号码"), edtPhoneNum2);
    chkShowCallingForm = check("chkShowCallingForm", QStringLiteral("来电弹屏(不复选则右下角显示提示信息)"));
    chkShakeForm = check("chkShakeForm", QStringLiteral("来电窗口震动提醒"));
    chkShowArea = check("chkShowArea", QStringLiteral("显示来电归属地"));
    chkBroadCast = check("chkBroadCast", QStringLiteral("广播来电信息"));
    for (QCheckBox *box : {chkShowCallingForm, chkShakeForm, chkShowArea, chkBroadCast})
        form->addRow(box);
    chkPlayPhoneWav = check("chkPlayPhoneWav", QStringLiteral("来电铃声"));
    edtPhoneWav = edit("edtPhoneWav");
    // The path comes from the settings or from ChooseRingFile, which checks the format and copies
    // the file; typing would bypass both steps.
    edtPhoneWav->setReadOnly(true);
    btnPhoneWav = new QToolButton(page);
    btnPhoneWav->setObjectName(QStringLiteral("btnPhoneWav"));
    btnPhoneWav->setText(QStringLiteral("..."));
    btnTestWav = new QPushButton(QStringLiteral("试听"), page);
    btnTestWav->setObjectName(QStringLiteral("btnTestWav"));
    auto *ring = new QHBoxLayout;
    ring->addWidget(edtPhoneWav);
    ring->addWidget(btnPhoneWav);
    ring->addWidget(btnTestWav);
    form->addRow(chkPlayPhoneWav, ring);
    connect(btnPhoneWav, &QToolButton::clicked, this, Guarded(this, &TFrmCallSetup::chooseRingFileClick));
    connect(btnTestWav, &QPushButton::clicked, this, Guarded(this, &TFrmCallSetup::TestRing));
    return page;
}

QWidget *TFrmCallSetup::buildDialPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    edtAreaCode = new QLineEdit(page);
    edtAreaCode->setObjectName(QStringLiteral("edtAreaCode"));
    form->addRow(QStringLiteral("本地区号："), edtAreaCode);
    chkCallAddNo = new QCheckBox(QStringLiteral("去电加拨前缀"), page);
    chkCallAddNo->setObjectName(QStringLiteral("chkCallAddNo"));
    edtCallAddNoValue = new QLineEdit(page);
    edtCallAddNoValue->setObjectName(QStringLiteral("edtCallAddNoValue"));
    form->addRow(chkCallAddNo, edtCallAddNoValue);
    chkCallAddIPNo = new QCheckBox(QStringLiteral("长途自动加拨IP"), page);
    chkCallAddIPNo->setObjectName(QStringLiteral("chkCallAddIPNo"));
    edtCallAddIPNoValue = new QComboBox(page);
    edtCallAddIPNoValue->setObjectName(QStringLiteral("edtCallAddIPNoValue"));
    edtCallAddIPNoValue->setEditable(true);
    edtCallAddIPNoValue->addItems({QStringLiteral("17911"), QStringLiteral("17969"), QStringLiteral("17909"),
                                   QStringLiteral("11808")});
    // Adding items to an empty combo box selects the first, so the text is cleared to keep 17911
    // from looking like a choice made by the user.
    edtCallAddIPNoValue->setCurrentText(QString());
    form->addRow(chkCallAddIPNo, edtCallAddIPNoValue);
    // The hidden pair is still loaded and saved, so values already in the settings file survive a
    // save from this dialog.
    chkCallAddIPNo->hide();
    edtCallAddIPNoValue->hide();
    const auto check = [page, form](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, page);
        box->setObjectName(QLatin1String(name));
        form->addRow(box);
        return box;
    };
    chkCallPhoneForm = check("chkCallPhoneForm", QStringLiteral("通过系统拨打电话前，弹出拨号确认窗口"));
    chkAutoRecCallIn = check("chkAutoRecCallIn", QStringLiteral("接听电话(来电)自动录音"));
    chkAutoRecCallOut = check("chkAutoRecCallOut", QStringLiteral("拨打电话(去电)自动录音"));
    chkDeleteRecFile = check("chkDeleteRecFile", QStringLiteral("录音文件少于5秒自动删除"));
    edtSaveRecPath = ReadOnlyBox(page, "edtSaveRecPath");
    btnSaveRecPath = new QToolButton(page);
    btnSaveRecPath->setObjectName(QStringLiteral("btnSaveRecPath"));
    btnSaveRecPath->setText(QStringLiteral("..."));
    auto *path = new QHBoxLayout;
    path->addWidget(edtSaveRecPath);
    path->addWidget(btnSaveRecPath);
    form->addRow(QStringLiteral("录音文件保存路径："), path);
    connect(btnSaveRecPath, &QToolButton::clicked, this, Guarded(this, &TFrmCallSetup::chooseFolderClick));
    return page;
}

QWidget *TFrmCallSetup::buildVoltagePage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    edtVoltage1 = ReadOnlyBox(page, "edtVoltage1");
    edtVoltage2 = ReadOnlyBox(page, "edtVoltage2");
    edtVoltage3 = ReadOnlyBox(page, "edtVoltage3");
    form->addRow(QStringLiteral("摘机电压门限值(5-48)："), edtVoltage1);
    form->addRow(QStringLiteral("摘机状态下电压检测值："), edtVoltage2);
    form->addRow(QStringLiteral("挂机状态下电压检测值："), edtVoltage3);
    btnVoltage = new QPushButton(QStringLiteral("摘机电压门限值检测"), page);
    btnVoltage->setObjectName(QStringLiteral("btnVoltage"));
    form->addRow(btnVoltage);
    connect(btnVoltage, &QPushButton::clicked, this, Guarded(this, &TFrmCallSetup::Calibrate));
    return page;
}

// The twenty keys in the order SaveSettings writes them. The list is kept separately from the
// entries there and the reads in LoadSettings, so a new setting has to be added in all three
// places.
QStringList TFrmCallSetup::KeyOrder()
{
    return {QStringLiteral("UsePhoneBox"), QStringLiteral("DeviceType"), QStringLiteral("PhoneNum1"),
            QStringLiteral("PhoneNum2"), QStringLiteral("ShowCallingForm"), QStringLiteral("ShakeForm"),
            QStringLiteral("ShowArea"), QStringLiteral("BroadCast"), QStringLiteral("PlayPhoneWav"),
            QStringLiteral("PhoneWav"), QStringLiteral("AreaCode"), QStringLiteral("CallAddNo"),
            QStringLiteral("CallAddNoValue"), QStringLiteral("CallAddIPNo"), QStringLiteral("CallAddIPNoValue"),
            QStringLiteral("CallPhoneForm"), QStringLiteral("AutoRecCallIn"), QStringLiteral("AutoRecCallOut"),
            QStringLiteral("DeleteRecFile"), QStringLiteral("SaveRecPath")};
}

QString TFrmCallSetup::settingsPath() const
{
    // The name is appended directly, so ClientHome() has to end with a separator; the default
    // recording folder in LoadSettings relies on the same.
    return ClientHome() + QStringLiteral("PhoneBoxParm.ini");
}

void TFrmCallSetup::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Loads once per dialog object: hiding and showing it again keeps unsaved entries.
    if (!m_loaded) {
        m_loaded = true;
        LoadSettings();
    }
}

void TFrmCallSetup::LoadSettings()
{
    PageControl->setCurrentIndex(0);
    const QHash<QString, QString> values = ReadIniSection(settingsPath(), QStringLiteral("CommParm"));
    // Keys are looked up in lower case, the form in which ReadIniSection has to return them. The
    // fallback serves only a missing key; a key stored with an empty value gives empty text.
    const auto text = [&values](const QString &key, const QString &fallback = {}) {
        return values.value(key.toLower(), fallback);
    };
    // Any value but "True" unticks the box, even where the fallback is on: an empty ShakeForm
    // loads as off, a missing one as on.
    const auto flag = [&text](QCheckBox *box, const QString &key, bool fallback) {
        box->setChecked(text(key, fallback ? QStringLiteral("True") : QStringLiteral("False")) == QLatin1String("True"));
    };
    flag(chkUsePhoneBox, QStringLiteral("UsePhoneBox"), false);
    // A missing DeviceType means two lines, while an unknown text means one line.
    cbDeviceType->setCurrentIndex(text(QStringLiteral("DeviceType"), kTwoLines) == kTwoLines ? 1 : 0);
    edtPhoneNum1->setText(text(QStringLiteral("PhoneNum1")).trimmed());
    edtPhoneNum2->setText(text(QStringLiteral("PhoneNum2")).trimmed());
    flag(chkShowCallingForm, QStringLiteral("ShowCallingForm"), true);
    flag(chkShakeForm, QStringLiteral("ShakeForm"), true);
    flag(chkShowArea, QStringLiteral("ShowArea"), true);
    flag(chkBroadCast, QStringLiteral("BroadCast"), false);
    flag(chkPlayPhoneWav, QStringLiteral("PlayPhoneWav"), true);
    // Ring paths are stored relative to the client's folder with a backslash; TestRing passes them
    // through ResolveInFolder to get a usable path.
    edtPhoneWav->setText(text(QStringLiteral("PhoneWav"), QStringLiteral("WAV\\Audio.wav")));
    edtAreaCode->setText(text(QStringLiteral("AreaCode")).trimmed());
    flag(chkCallAddNo, QStringLiteral("CallAddNo"), false);
    edtCallAddNoValue->setText(text(QStringLiteral("CallAddNoValue")).trimmed());
    flag(chkCallAddIPNo, QStringLiteral("CallAddIPNo"), false);
    edtCallAddIPNoValue->setCurrentText(text(QStringLiteral("CallAddIPNoValue")).trimmed());
    flag(chkCallPhoneForm, QStringLiteral("CallPhoneForm"), true);
    flag(chkAutoRecCallIn, QStringLiteral("AutoRecCallIn"), true);
    flag(chkAutoRecCallOut, QStringLiteral("AutoRecCallOut"), true);
    flag(chkDeleteRecFile, QStringLiteral("DeleteRecFile"), true);
    QString folder = text(QStringLiteral("SaveRecPath"), ClientHome() + QStringLiteral("Record/")).trimmed();
    // Loading creates the recording folder if it does not exist. If that fails, for instance on a
    // drive that is gone, the client's own folder is shown instead, and the next save stores it.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        folder = ClientHome();
    edtSaveRecPath->setText(folder);
    // The voltages are not in the settings file, so the boxes start empty until a calibration
    // fills them.
    edtVoltage1->clear();
    edtVoltage2->clear();
    edtVoltage3->clear();
    // The signals above fire only for values that change, and some fire before all controls are
    // filled, so the rules run once more on the final state.
    ApplyEnablingRules();
}

void TFrmCallSetup::ApplyEnablingRules()
{
    const bool on = chkUsePhoneBox->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cbDeviceType, edtPhoneNum1, edtAreaCode, chkCallAddNo, chkCallAddIPNo,
                                                       chkCallPhoneForm, chkAutoRecCallIn, chkAutoRecCallOut,
                                                       chkDeleteRecFile, edtSaveRecPath, btnSaveRecPath})
        w->setEnabled(on);
    edtPhoneNum2->setEnabled(on && cbDeviceType->currentIndex() == 1);
    edtCallAddNoValue->setEnabled(on && chkCallAddNo->isChecked());
    edtCallAddIPNoValue->setEnabled(on && chkCallAddIPNo->isChecked());
    edtPhoneWav->setEnabled(chkPlayPhoneWav->isChecked());
}

// Returning true swallows the key press. Keys without text, such as the arrows, pass through, and
// so does text set by code, since only KeyPress events are examined. The watched object is not
// checked, so the filter belongs only on boxes that take numbers.
bool TFrmCallSetup::eventFilter(QObject *watched, QEvent *event)
{
    // The number and voltage boxes take digits and "-" only.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && key->text() != QLatin1String("-") && !DigitKeyAllowed(key, true))
            return true;
    }
    return TZKRForm::eventFilter(watched, event);
}

// Writes all the settings, including those of disabled and hidden controls, and returns false if
// the file could not be written. In that case the phone box is left running as it was.
bool TFrmCallSetup::SaveSettings()
{
    const QList<IniEntry> entries{
        {QStringLiteral("UsePhoneBox"), flagText(chkUsePhoneBox)},
        {QStringLiteral("DeviceType"), cbDeviceType->currentIndex() == 1 ? kTwoLines : kOneLine},
        {QStringLiteral("PhoneNum1"), edtPhoneNum1->text().trimmed()},
        {QStringLiteral("PhoneNum2"), edtPhoneNum2->text().trimmed()},
        {QStringLiteral("ShowCallingForm"), flagText(chkShowCallingForm)},
        {QStringLiteral("ShakeForm"), flagText(chkShakeForm)},
        {QStringLiteral("ShowArea"), flagText(chkShowArea)},
        {QStringLiteral("BroadCast"), flagText(chkBroadCast)},
        {QStringLiteral("PlayPhoneWav"), flagText(chkPlayPhoneWav)},
        {QStringLiteral("PhoneWav"), edtPhoneWav->text().trimmed()},
        {QStringLiteral("AreaCode"), edtAreaCode->text().trimmed()},
        {QStringLiteral("CallAddNo"), flagText(chkCallAddNo)},
        {QStringLiteral("CallAddNoValue"), edtCallAddNoValue->text().trimmed()},
        {QStringLiteral("CallAddIPNo"), flagText(chkCallAddIPNo)},
        {QStringLiteral("CallAddIPNoValue"), edtCallAddIPNoValue->currentText().trimmed()},
        {QStringLiteral("CallPhoneForm"), flagText(chkCallPhoneForm)},
        {QStringLiteral("AutoRecCallIn"), flagText(chkAutoRecCallIn)},
        {QStringLiteral("AutoRecCallOut"), flagText(chkAutoRecCallOut)},
        {QStringLiteral("DeleteRecFile"), flagText(chkDeleteRecFile)},
        {QStringLiteral("SaveRecPath"), edtSaveRecPath->text().trimmed()},
    };
    // The file has to be written before the box is started, because the start reads the settings
    // from it.
    if (!WriteIniSection(settingsPath(), QStringLiteral("CommParm"), entries)) {
        CallInfoBox(QStringLiteral("来电显示设备配置保存失败，请重试！"));
        return false;
    }
    // The main window reads its half of the settings (pop-up or toast) and starts the box.
    if (FrmMainForm)
        FrmMainForm->StartPhoneBox();
    else
        PhoneBox().StartPhoneBox();
    return true;
}

void TFrmCallSetup::chooseRingFileClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择来电铃声文件"), ClientHome(),
                                                      QStringLiteral("*.wav"));
    // An empty name means the user cancelled, and the present ring file stays.
    if (!file.isEmpty())
        ChooseRingFile(file);
}

// Takes a sound into the client's Wav folder, so that the setting does not depend on where the
// file was picked. For example, ding.wav from any folder is stored as Wav\ding.wav. It returns
// false, leaving the old path in place, if the format is wrong or the copy fails.
bool TFrmCallSetup::ChooseRingFile(const QString &file)
{
    if (!IsWavFile(file)) {
        CallInfoBox(QStringLiteral("所选文件不是WAV格式的声音文件，请选择其他铃声文件！"));
        return false;
    }
    const QString folder = ResolveInFolder(ClientHome(), QStringLiteral("Wav"));
    const QString name = QFileInfo(file).fileName();
    const QString target = folder + QLatin1Char('/') + name;
    // A file already there under this name is kept and used as it is; QFile::copy does not
    // overwrite and would report a failure.
    if (!QFileInfo::exists(target)) {
        if (!QDir().mkpath(folder) || !QFile::copy(file, target)) {
            CallInfoBox(QStringLiteral("铃声文件复制到程序目录的Wav子目录失败，请检查后重试！"));
            return false;
        }
    }
    edtPhoneWav->setText(QStringLiteral("Wav\\") + name);
    return true;
}

void TFrmCallSetup::TestRing()
{
    // Resolved in the same client folder ChooseRingFile copies to, so a newly chosen ring can be
    // heard before it is saved.
    const QString file = ResolveInFolder(ClientHome(), edtPhoneWav->text().trimmed());
    if (edtPhoneWav->text().trimmed().isEmpty() || !QFileInfo(file).isFile()) {
        CallInfoBox(QStringLiteral("当前程序所在目录下Wav子目录不存在相应的声音文件，无法试听铃声！"));
        return;
    }
    // Playing goes on after this method returns, so the effect lives on the heap, with the dialog
    // as parent in case that closes first.
    auto *sound = new QSoundEffect(this);
    sound->setSource(QUrl::fromLocalFile(file));
    // The signal comes at the start and at the end of playing, hence the check. deleteLater is
    // needed because the object is still emitting its own signal here.
    connect(sound, &QSoundEffect::playingChanged, sound, [sound] {
        if (!sound->isPlaying())
            sound->deleteLater();
    });
    sound->play();
}

// Cancelling leaves the path unchanged. A chosen folder gets a closing slash like the default one:
// /data/rec becomes /data/rec/. It takes effect only when the settings are saved.
void TFrmCallSetup::chooseFolderClick()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择录音文件保存路径"), ClientHome());
    if (!folder.isEmpty())
        edtSaveRecPath->setText(QDir::toNativeSeparators(folder).endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Waits a fixed ReadingMs while the device reports, with the step telling the VoltageRead handler
// which box to fill. It returns nothing: if no reading arrives the box stays empty, and Calibrate
// has to deal with that.
void TFrmCallSetup::readVoltage(int step)
{
    PhoneBoxDriver &box = PhoneBox();
    box.SetVoltageStep(step);
    // The readings arrive as device events while this loop runs: the
    // user-interface thread stays free for them.
    QEventLoop wait;
    QTimer::singleShot(ReadingMs, &wait, &QEventLoop::quit);
    // User input is held back, so the dialog cannot be closed nor a second calibration begun while
    // the line is being read.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void TFrmCallSetup::Calibrate()
{
    PhoneBoxDriver &box = PhoneBox();
    if (!box.Settings().UsePhoneBox || box.LineHandle1() == 0 || !box.Device().IsOpen()) {
        CallInfoBox(QStringLiteral("来电设备未连接无法检测线路电压，请连接来电设备并重启后再检测！"),
                    QStringLiteral("无法检测线路电压"));
        return;
    }
    const int line = box.LineHandle1();
    edtVoltage2->clear();
    edtVoltage3->clear();
    {
        // The block ends before the result is worked out, so the reading and the hourglass are
        // over by the time the question appears.
        ReadingGuard guard{line};
        // Off the hook first, then on it: each step asks, then reads the line under the hourglass.
        const struct {
            int step;
            QString prompt, caption;
        } steps[] = {{1, QStringLiteral("请保持电话机摘机，然后点击确定！"), QStringLiteral("检测摘机电压")},
                     {2, QStringLiteral("请将电话机挂机，然后点击确定！"), QStringLiteral("检测挂机电压")}};
        for (const auto &step : steps) {
            // The user has to move the handset before the reading starts, so the prompt comes
            // first, with the normal cursor.
            CallInfoBox(step.prompt, step.caption);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            guard.cursor = true;
            // A negative result means the reading did not start. The step still runs its time, and
            // the default values below take the place of the missing reading.
            guard.reading = box.Device().StartReadLineVoltage(line) >= 0;
            readVoltage(step.step);
            box.Device().StopReadLineVoltage(line);
            // Each flag is cleared right after its call, so that the guard does not stop the
            // reading or restore the cursor a second time.
            guard.reading = false;
            QApplication::restoreOverrideCursor();
            guard.cursor = false;
        }
    }
    bool ok = false;
    // An empty box does not convert to a number, so 7 stands in off the hook and 51 on it; with
    // both missing the reference is 29.
    int offHook = edtVoltage2->text().trimmed().toInt(&ok);
    if (!ok)
        offHook = 7;
    int onHook = edtVoltage3->text().trimmed().toInt(&ok);
    if (!ok)
        onHook = 51;
    // Integer division rounds down: readings of 8 and 49 give 28.
    const int reference = (offHook + onHook) / 2;
    if (!CallQuestion(QStringLiteral("线路电压检测完毕，参考值为") + QString::number(reference) +
                      QStringLiteral("，点击“是”应用此设置，点击“否”忽略本次检测！")))
        return;
    // The handle is read again because the device may have gone while the question was open.
    if (box.LineHandle1() == 0 || box.Device().SetHookoffThreshold(box.LineHandle1(), reference) < 0) {
        CallInfoBox(QStringLiteral("摘机电压门限值设置失败！"));
        return;
    }
    // Shown only once the device has accepted the value, so the box never displays a threshold
    // that was refused.
    edtVoltage1->setText(QString::number(reference));
    CallInfoBox(QStringLiteral("摘机电压门限值设置成功！"));
}

} // namespace zelkor::client
