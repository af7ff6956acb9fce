// The main window's first show and its right-hand panel on the offscreen
// platform, against the real server: the refresh of announcements, to-dos,
// reminders and unread messages, the lines that open their cards, and the
// birthday check.
#include "client/framework/mainwindow/tests/mainformtesting.h"

namespace mainform_test {

class PanelRows
{
public:
    explicit PanelRows(ClientFixture &f) : m_f(f), m_now(QDateTime::currentDateTime()) {}

    void department(int operId, int deptId)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (%1, %2, %3)")
                              .arg(deptId)
                              .arg(data::QuotedStr(QStringLiteral("D%1").arg(deptId)),
                                   data::QuotedStr(QStringLiteral("部门%1").arg(deptId))));
        m_f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = %1 WHERE USERID = %2").arg(deptId).arg(operId));
    }
    void announcement(int id, const QString &subject, const QString &type, int dept, int state, int endHours)
    {
        m_f.execOnAccount(
            QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, SUBJECT, ANNTYPE, ANNDEPT, ANNSTATE, STARTTIME, ENDTIME) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(id)
                .arg(data::QuotedStr(subject), type)
                .arg(dept)
                .arg(state)
                .arg(data::SqlDateTime(m_now.addDays(-1)), data::SqlDateTime(m_now.addSecs(endHours * 3600))));
    }
    void officeLog(int id, int userId, int procState, const QString &subject, const QString &extext1 = QStringLiteral("NULL"),
                   const QString &extext2 = QStringLiteral("NULL"), bool reminder = false)
    {
        m_f.execOnAccount(
            QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, PROCSTATE, SUBJECT, EXTEXT1, EXTEXT2, ISREMINDER, "
                           "DAYTYPE, DAYTIME) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                .arg(id)
                .arg(userId)
                .arg(procState)
                .arg(data::QuotedStr(subject), extext1, extext2)
                .arg(reminder ? 1 : 0)
                .arg(reminder ? data::QuotedStr(QStringLiteral("定时")) : QStringLiteral("NULL"),
                     data::SqlDateTime(m_now.addSecs(-600))));
    }
    void message(int smsId, int sender, bool deleted)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, SMCONTEXT, ISDELETE) "
                                         "VALUES (%1, %2, %3, %4, %5)")
                              .arg(smsId)
                              .arg(sender)
                              .arg(data::SqlDateTime(m_now), data::QuotedStr(QStringLiteral("你好")))
                              .arg(deleted ? 1 : 0));
    }
    void receiver(int id, int smsId, int user, int isRead)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (%1, %2, %3, %4)")
                              .arg(id)
                              .arg(smsId)
                              .arg(user)
                              .arg(isRead));
    }

private:
    ClientFixture &m_f;
    QDateTime m_now;
};

QStringList columnTexts(data::MemTable *table, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->value(row, table->fieldIndex(field)).toString();
    return texts;
}

QStringList richEditLines(const QTextEdit *edit)
{
    return edit->toPlainText().split(QLatin1Char('\n'));
}

TEST(MainFormPanel, TheRefreshFillsAnnouncementsToDosRemindersAndUnreadMessages)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.department(1, 7);
    rows.announcement(1, QStringLiteral("全体公告"), QStringLiteral("0"), 0, 0, 24);
    rows.announcement(2, QStringLiteral("无类型公告"), QStringLiteral("NULL"), 0, 0, 24);
    rows.announcement(3, QStringLiteral("本部门公告"), QStringLiteral("1"), 7, 0, 24);
    rows.announcement(4, QStringLiteral("他部门公告"), QStringLiteral("1"), 8, 0, 24);
    rows.announcement(5, QStringLiteral("已停止公告"), QStringLiteral("0"), 0, 1, 24);
    rows.announcement(6, QStringLiteral("过期公告"), QStringLiteral("0"), 0, 0, -1);
    rows.officeLog(10, 1, 0, QStringLiteral("待办一"));
    rows.officeLog(11, 1, 1, QStringLiteral("已办"));
    rows.officeLog(12, 2, 0, QStringLiteral("别人的待办"));
    rows.officeLog(13, 1, 0, QStringLiteral("提醒一"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    rows.officeLog(14, 2, 0, QStringLiteral("别人的提醒"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    rows.message(1, 2, false);
    rows.message(2, 2, true);
    rows.receiver(1, 1, 1, 0);
    rows.receiver(2, 1, 2, 0);
    rows.receiver(3, 2, 1, 0);
    rows.receiver(4, 1, 1, 1);

    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.resize(1200, 800);
    form.show();
    form.RightPanel->T_ResfreshUITimer();

    EXPECT_EQ(form.RightPanel->AnnounceCount(), 3);
    EXPECT_EQ(form.RightPanel->AnnouncementIds(), (QStringList{"1", "2", "3"}));
    const QStringList lines = richEditLines(form.RightPanel->RichEdit1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"1:全体公告", "2:无类型公告", "3:本部门公告"}));
    for (const QString &blank : lines.mid(3))
        EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(form.RightPanel->T_ScrollAnnounce->isActive());
    EXPECT_EQ(columnTexts(form.RightPanel->dtForDoSth, QStringLiteral("SUBJECT")), (QStringList{"待办一", "提醒一"}));
    EXPECT_EQ(columnTexts(form.RightPanel->dtReminderSth, QStringLiteral("SUBJECT")), QStringList{"提醒一"});
    EXPECT_EQ(columnTexts(form.RightPanel->dtSMS, QStringLiteral("ID")), QStringList{"1"});
    EXPECT_EQ(columnTexts(form.RightPanel->dtSMS, QStringLiteral("SENDUSERNAME")), QStringList{"张三"});

    // Scrolling stops the announcement reload until the end or the mouse.
    form.RightPanel->T_ScrollAnnounceTimer();
    EXPECT_FALSE(form.RightPanel->AnnounceRefreshDue);
    form.RightPanel->RichEdit3MouseMove();
    EXPECT_TRUE(form.RightPanel->AnnounceRefreshDue);
    EXPECT_FALSE(form.RightPanel->T_ScrollAnnounce->isActive());

    // An expired announcement goes at the next refresh; with none left the list is empty.
    f.execOnAccount(QStringLiteral("UPDATE ANNOUNCEINFO SET ENDTIME = '2000-01-01 00:00:00' WHERE ANNID IN (1, 2)"));
    form.RightPanel->T_ResfreshUITimer();
    EXPECT_EQ(form.RightPanel->AnnouncementIds(), QStringList{"3"});
    f.execOnAccount(QStringLiteral("UPDATE ANNOUNCEINFO SET ENDTIME = '2000-01-01 00:00:00' WHERE ANNID = 3"));
    form.RightPanel->T_ResfreshUITimer();
    EXPECT_EQ(form.RightPanel->AnnounceCount(), 0);
    EXPECT_TRUE(form.RightPanel->RichEdit1->toPlainText().isEmpty());
    EXPECT_FALSE(form.RightPanel->T_ScrollAnnounce->isActive());
    EXPECT_TRUE(form.RightPanel->AnnounceRefreshDue);
}

TEST(MainFormPanel, AFailedReadKeepsWhatTheGridsShowed)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(10, 1, 0, QStringLiteral("待办一"));
    Session s(f);
    ASSERT_TRUE(s.started);
    s.form->RightPanel->LoadToDos();
    ASSERT_EQ(s.form->RightPanel->dtForDoSth->rowCount(), 1);
    f.server().core().stopPorts();
    s.form->RightPanel->LoadToDos();
    s.form->RightPanel->LoadReminders();
    s.form->RightPanel->LoadUnreadMessages();
    EXPECT_EQ(columnTexts(s.form->RightPanel->dtForDoSth, QStringLiteral("SUBJECT")), QStringList{"待办一"});
}

TEST(MainFormPanel, ClickingAnAnnouncementLineShowsItReadOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.announcement(21, QStringLiteral("公告甲"), QStringLiteral("0"), 0, 0, 24);
    rows.announcement(22, QStringLiteral("公告乙"), QStringLiteral("0"), 0, 0, 24);
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.resize(1200, 800);
    form.show();
    form.RightPanel->RefreshAnnouncements();
    ASSERT_EQ(form.RightPanel->AnnounceCount(), 2);
    const auto clickLine = [&](int line) {
        QTextCursor cursor(form.RightPanel->RichEdit1->document()->findBlockByNumber(line));
        form.RightPanel->RichEdit1->setTextCursor(cursor);
        form.RightPanel->RichEdit3MouseUp();
    };

    StandIns windows;
    windows.modal(QStringLiteral("TFrmAnnounceInfo"));
    clickLine(1);
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].request.recordId, 22);
    EXPECT_EQ(windows.ran[0].request.mode, 3);
    EXPECT_EQ(windows.ran[0].request.table, nullptr);
    EXPECT_EQ(windows.ran[0].request.extra.value(QStringLiteral("DeptID")).toInt(), -1);
    EXPECT_EQ(windows.ran[0].owner, &form);
    if (form.RightPanel->RichEdit1->document()->blockCount() > 2) {
        clickLine(2);  // a blank line below the list
        EXPECT_EQ(windows.ran.size(), 1u);
    }

    StandIns failing;
    FormRegistry::Unregister(QStringLiteral("TFrmAnnounceInfo"));
    failing.runner(QStringLiteral("TFrmAnnounceInfo"),
                   [](QWidget *, const WindowRequest &) -> int { throw std::runtime_error("no such row"); });
    BoxAnswerer answer;
    clickLine(0);
    EXPECT_EQ(answer.texts, QStringList{"获得系统公告失败！"});
}

TEST(MainFormPanel, ToDosOpenTheCardTheirKindNames)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(31, 1, 0, QStringLiteral("普通待办"));
    rows.officeLog(32, 1, 0, QStringLiteral("BUG待办"), QStringLiteral("'5'"), QStringLiteral("'bug'"));
    rows.officeLog(33, 1, 0, QStringLiteral("建议待办"), QStringLiteral("'6'"), QStringLiteral("'sug'"));
    rows.officeLog(34, 1, 0, QStringLiteral("其他待办"), QStringLiteral("'7'"), QStringLiteral("'xyz'"));
    rows.officeLog(35, 1, 0, QStringLiteral("坏编号待办"), QStringLiteral("'5 or 1=1'"), QStringLiteral("'bug'"));
    rows.officeLog(36, 1, 0, QStringLiteral("空类别待办"), QStringLiteral("NULL"), QStringLiteral("''"));
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.RightPanel->LoadToDos();
    ASSERT_EQ(form.RightPanel->dtForDoSth->rowCount(), 6);

    struct Case {
        int id;
        const char *className;  // nullptr: nothing opens
        int recordId;
        int navigationId;
        data::MemTable *table;
    };
    const Case cases[] = {
        {31, "TFrmOfficeLogInfo", 31, 31, DM->dtOfficeLogList},
        {32, "TFrm_Buginfo", 5, 5, nullptr},
        {33, "TFrm_SuggestInfo", 6, 6, nullptr},
        {34, nullptr, 0, 0, nullptr},
        {35, nullptr, 0, 0, nullptr},
        {36, "TFrmOfficeLogInfo", 36, 36, DM->dtOfficeLogList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        StandIns windows;
        windows.modal(QStringLiteral("TFrmOfficeLogInfo"));
        windows.modal(QStringLiteral("TFrm_Buginfo"));
        windows.modal(QStringLiteral("TFrm_SuggestInfo"));
        ASSERT_TRUE(form.RightPanel->dtForDoSth->locate({QStringLiteral("ID")}, {c.id}));
        form.RightPanel->DBGridEh1DblClick();
        if (!c.className) {
            EXPECT_TRUE(windows.ran.empty());
            continue;
        }
        ASSERT_EQ(windows.ran.size(), 1u);
        const auto &call = windows.ran[0];
        EXPECT_EQ(call.className, QLatin1String(c.className));
        EXPECT_EQ(call.owner, &form);
        EXPECT_EQ(call.request.recordId, c.recordId);
        EXPECT_EQ(call.request.navigationId, c.navigationId);
        EXPECT_EQ(call.request.mode, 2);
        EXPECT_EQ(call.request.table, c.table);
    }
    EXPECT_TRUE(DM->dtOfficeLogList->isOpen());
    EXPECT_TRUE(DM->dtBugList->isOpen());
    EXPECT_TRUE(DM->dtSuggList->isOpen());

    // Without the card the user is told so.
    BoxAnswerer answer;
    form.RightPanel->dtForDoSth->locate({QStringLiteral("ID")}, {32});
    form.RightPanel->DBGridEh1DblClick();
    EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("BUG管理"))});
}

TEST(MainFormPanel, ADueReminderOpensItsOfficeLogCard)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(41, 1, 0, QStringLiteral("十分钟前的提醒"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    Session s(f);
    ASSERT_TRUE(s.started);
    s.form->RightPanel->LoadReminders();
    ASSERT_EQ(s.form->RightPanel->dtReminderSth->rowCount(), 1);
    s.form->RightPanel->dtReminderSth->first();
    StandIns windows;
    windows.modal(QStringLiteral("TFrmOfficeLogInfo"));
    s.form->RightPanel->DBGridEh2DblClick();
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].request.recordId, 41);
    EXPECT_EQ(windows.ran[0].request.mode, 2);
}

int readState(ClientFixture &, int receiverId, QVariant *readTime = nullptr)
{
    data::MemTable table;
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT ISREAD, READTIME FROM SMSRECVINFO WHERE ID = %1").arg(receiverId), &table));
    if (table.isEmpty())
        return -1;
    table.first();
    if (readTime)
        *readTime = table.value(QStringLiteral("READTIME"));
    return table.value(QStringLiteral("ISREAD")).toInt();
}

TEST(MainFormPanel, OpeningAnUnreadMessageMarksItRead)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.message(1, 2, false);
    rows.receiver(1, 1, 1, 0);
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.RightPanel->LoadUnreadMessages();
    ASSERT_EQ(form.RightPanel->dtSMS->rowCount(), 1);

    {
        // Not available: nothing is marked and the message stays listed.
        BoxAnswerer answer;
        form.RightPanel->dtSMS->first();
        form.RightPanel->DBGridEh3DblClick();
        EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("消息沟通"))});
        EXPECT_EQ(readState(f, 1), 0);
        EXPECT_EQ(form.RightPanel->dtSMS->rowCount(), 1);
    }

    StandIns windows;
    windows.modal(QStringLiteral("TFrmNewsCommInfo"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form.RightPanel->dtSMS->first();
    form.RightPanel->DBGridEh3DblClick();
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].owner, nullptr);
    EXPECT_EQ(windows.ran[0].request.recordId, 1);
    EXPECT_EQ(windows.ran[0].request.mode, 2);
    QVariant readTime;
    EXPECT_EQ(readState(f, 1, &readTime), 1);
    EXPECT_GE(readTime.toDateTime(), before);
    EXPECT_EQ(form.RightPanel->dtSMS->rowCount(), 0);
}

// ---------------------------------------------------------------- birthdays

class BirthdayHooksGuard
{
public:
    explicit BirthdayHooksGuard(TFrmMainForm::BirthdayHooks hooks) { TFrmMainForm::SetBirthdayHooks(std::move(hooks)); }
    ~BirthdayHooksGuard() { TFrmMainForm::SetBirthdayHooks({}); }
};

void seedBirthdays(ClientFixture &f)
{
    const QDate today = QDate::currentDate();
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (1, 'C001', '甲公司', '甲', 1, 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (2, 'C002', '乙公司', '乙', 2, 0)"));
    const auto contact = [&](int id, int client, const QDate &birth) {
        // A leap year keeps 29 February valid.
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, BIRTHDATE) "
                                       "VALUES (%1, %2, 3, %3, %4)")
                            .arg(id)
                            .arg(data::QuotedStr(QStringLiteral("联系人%1").arg(id)))
                            .arg(client)
                            .arg(data::QuotedStr(QDate(2000, birth.month(), birth.day()).toString(Qt::ISODate))));
    };
    contact(50, 1, today);
    contact(51, 2, today.addDays(1));
    contact(52, 2, today.addDays(5));
}

TEST(MainFormBirthdays, TheThreeCountsReachTheToast)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedBirthdays(f);
    Session s(f);
    ASSERT_TRUE(s.started);
    struct Case {
        const char *name;
        bool clauseHook;
        const char *clause;
        std::array<int, 3> counts;
    };
    const Case cases[] = {
        {"right 9011 without the customer module: every customer", false, "", {1, 1, 2}},
        {"the customer module's visibility text", true, " And (C.CREATEUSER = 2)", {0, 1, 2}},
        {"a visibility text that hides everything", true, " And (C.CREATEUSER = 99)", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<int, 3>> shown;
        TFrmMainForm::BirthdayHooks hooks;
        if (c.clauseHook)
            hooks.VisibilityClause = [&c] { return QString::fromUtf8(c.clause); };
        hooks.ShowBirthdayToast = [&shown](int today, int tomorrow, int week) { shown.push_back({today, tomorrow, week}); };
        BirthdayHooksGuard guard(hooks);
        const int noticesBefore = int(NoticeTexts().count(QStringLiteral("无生日提醒信息")));
        s.form->CheckBirthdays(true);
        if (c.counts == std::array<int, 3>{0, 0, 0}) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(NoticeTexts().count(QStringLiteral("无生日提醒信息")), noticesBefore + 1);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.counts);
        }
    }
}

TEST(MainFormBirthdays, TheLunarBirthdayCountsToo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const QDate today = QDate::currentDate();
    const QStringList lunar = zelkor::client::GetLunarDateText(false, today).split(QLatin1Char('-'));
    ASSERT_EQ(lunar.size(), 2);
    const QDate stored(2000, lunar[0].toInt(), lunar[1].toInt());
    if (!stored.isValid())
        GTEST_SKIP() << "today's lunar day has no solar twin (a 30th of the second month)";
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (1, 'C001', '甲公司', '甲', 1, 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, BIRTHDAY) "
                                   "VALUES (60, '农历联系人', 3, 1, %1)")
                        .arg(data::QuotedStr(stored.toString(Qt::ISODate))));
    Session s(f);
    ASSERT_TRUE(s.started);
    std::vector<std::array<int, 3>> shown;
    TFrmMainForm::BirthdayHooks hooks;
    hooks.ShowBirthdayToast = [&shown](int a, int b, int c) { shown.push_back({a, b, c}); };
    BirthdayHooksGuard guard(hooks);
    s.form->CheckBirthdays(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], 1);
}

TEST(MainFormBirthdays, WithoutTheCustomerModuleOnlyRight9011IsCounted)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedBirthdays(f);
    Session s(f, 2, QStringLiteral("secret"));  // 张三 holds no right
    ASSERT_TRUE(s.started);
    std::vector<std::array<int, 3>> shown;
    TFrmMainForm::BirthdayHooks hooks;
    hooks.ShowBirthdayToast = [&shown](int a, int b, int c) { shown.push_back({a, b, c}); };
    BirthdayHooksGuard guard(hooks);
    {
        BoxAnswerer answer;
        s.form->T_RemBirthTimer();  // the automatic check is skipped silently
        EXPECT_TRUE(answer.texts.isEmpty());
        EXPECT_TRUE(shown.empty());
    }
    BoxAnswerer answer;
    s.form->spRemBirthClick();
    EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("生日提醒"))});
    EXPECT_TRUE(shown.empty());
}

} // namespace mainform_test
