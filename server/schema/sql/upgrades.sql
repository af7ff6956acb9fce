-- The upgrade steps an older account goes through, in the order written here;
-- the template builder stores one UPDATEINFO row (state 0) per step, and the
-- upgrade runs each step once, with its record, in one transaction. Two forms:
--   -- @upgrade ID VERSION OBJECT
--      an object of procedures.sql (exception, procedure, trigger, function)
--      as its current definition made CREATE OR ALTER;
--   -- @step ID VERSION 说明
--      ...statements (DDL or data; SET TERM for PSQL)...
--   -- @end
--      the statements as written, for tables, columns, domains, indexes,
--      generators, views, constraints, seed rows and changes to values. The
--      说明 is shown to the user when the step fails: write it in Chinese.
-- A step must also run on an account that already has its change (an account
-- made between the change and its step): guard such DDL, for instance with an
-- EXECUTE BLOCK that looks in RDB$ before an EXECUTE STATEMENT.
-- IDs only grow down the file and are never reused: an account records the IDs
-- it ran (and a new account holds the template's rows). The IDs of a version
-- start with its digits (1.119: 11901, 11902, ...). The version of the last
-- step is the account version seed.sql writes (DBVER); the template build
-- refuses a list out of order or above that version. How to add a change:
-- docs/schema-format.md.

-- 1.118: a delay application's step is taken on the state its caller saw,
-- and only that command moves the step.
-- @upgrade 1181 1.118 E_APPLICATION_STEP
-- @upgrade 1182 1.118 PR_AFTERGOSEAAPPAPPLY
-- @upgrade 1183 1.118 TR_GOSEAAPPROVALINFO_BU

-- 1.118: a step on a work plan or summary is taken on what its caller saw;
-- an approved one stays as approved.
-- @upgrade 11804 1.118 E_WORK_FIXED
-- @upgrade 11805 1.118 PR_AFTERWORKAPPLY
-- @upgrade 11806 1.118 PR_WORKITEMCHANGED
-- @upgrade 11807 1.118 TR_WORKPLANINFO_BUD
-- @upgrade 11808 1.118 TR_WORKPLANINFO_AD
-- @upgrade 11809 1.118 TR_WORKSUMMARYINFO_BUD
-- @upgrade 11810 1.118 TR_WORKSUMMARYINFO_AD
-- @upgrade 11811 1.118 TR_WORKDETAILINFO_BIUD
-- @upgrade 11812 1.118 TR_WORKDETAILINFOOLD_BIUD

-- 1.119: indexes that accounts made before them lack.
-- @step 11901 1.119 为客户编号建立索引
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTINFO_CLIENTNO')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CLIENTINFO_CLIENTNO ON CLIENTINFO (CLIENTNO)';
END^
SET TERM ; ^
-- @end
-- @step 11902 1.119 为来电查找的电话号码建立索引
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTINFO_TELEPHONE_T')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CLIENTINFO_TELEPHONE_T ON CLIENTINFO COMPUTED BY (TRIM(TELEPHONE))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTINFO_CONTACTPHONE_T')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CLIENTINFO_CONTACTPHONE_T ON CLIENTINFO COMPUTED BY (TRIM(CONTACTPHONE))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTINFO_FAX_T')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CLIENTINFO_FAX_T ON CLIENTINFO COMPUTED BY (TRIM(FAX))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_USERINFO_CONTACTPHONE_T')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_USERINFO_CONTACTPHONE_T ON USERINFO COMPUTED BY (TRIM(CONTACTPHONE))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_USERINFO_HOMEPHONE_T')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_USERINFO_HOMEPHONE_T ON USERINFO COMPUTED BY (TRIM(HOMEPHONE))';
END^
SET TERM ; ^
-- @end

-- 1.119: the customer query answers the contact times, other information and
-- the deal's completion.
-- @upgrade 11903 1.119 PR_QUERY_CLIENTINFO

-- 1.119: "no department" is CLIENTDEPT 0 everywhere; a customer without a
-- department handed to a department pool goes to the company's; customers
-- lying in the pool of "department 0" are the company's.
-- @upgrade 11904 1.119 TR_CLIENTINFO_NODEPT
-- @upgrade 11905 1.119 PR_HANDOVERCLIENTINFO
-- @step 11906 1.119 统一“无部门”客户的部门值
UPDATE CLIENTINFO SET CLIENTDEPT = 0 WHERE CLIENTDEPT IS NULL;
UPDATE CLIENTINFO SET CLIENTDEPT = -2 WHERE CREATEUSER = -2 AND CLIENTDEPT = 0;
-- @end

-- 1.119: a record's detail rows go with it, whichever client deletes it.
-- @upgrade 11951 1.119 TR_WORKPLANINFO_AD
-- @upgrade 11952 1.119 TR_WORKSUMMARYINFO_AD
-- @upgrade 11953 1.119 TR_OFFICELOGINFO_AD
-- @upgrade 11954 1.119 TR_DOCMGRINFO_AD
-- @upgrade 11955 1.119 TR_THESAURUSINFO_AD
-- @upgrade 11956 1.119 TR_BUGINFO_AD
-- @upgrade 11957 1.119 TR_SUGGESTINFO_AD
-- @upgrade 11958 1.119 TR_SMSINFO_AD
-- @upgrade 11959 1.119 TR_IMPORTSCHEME_AD
-- @upgrade 11960 1.119 TR_FLOWINFO_AD
-- @upgrade 11961 1.119 TR_CLIENTINFO_AD
-- @upgrade 11962 1.119 TR_USERINFO_AD

-- 1.119: a delay application has no approval time before its first approval.
-- @upgrade 11963 1.119 PR_AFTERGOSEAAPPAPPLY
-- TR_GOSEAAPPROVALINFO_BU (step 1183) lets a step's columns change only under
-- the mark of the step command: the data step sets that mark for each row it
-- changes, as the command does, and clears it before it ends.
-- @step 11964 1.119 清除待审核延期申请的审批时间
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE APPID INTEGER;
DECLARE MARKED INTEGER;
BEGIN
  FOR SELECT ID FROM GOSEAAPPROVALINFO
      WHERE APPLYSTATE = 1 AND CURPHASENUM = 0 AND CURPHASEDATE IS NOT NULL INTO :APPID DO
  BEGIN
    MARKED = RDB$SET_CONTEXT('USER_TRANSACTION', 'GOSEAAPP_STEP', APPID);
    UPDATE GOSEAAPPROVALINFO SET CURPHASEDATE = NULL WHERE ID = :APPID;
  END
  MARKED = RDB$SET_CONTEXT('USER_TRANSACTION', 'GOSEAAPP_STEP', NULL);
END^
SET TERM ; ^
-- @end

-- 1.120: a write sent again with its write id is answered, not applied twice.
-- @step 12001 1.120 建立已执行写操作的记录表
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APPLIEDWRITE')) THEN
    EXECUTE STATEMENT 'CREATE TABLE APPLIEDWRITE (
      WRITEID VARCHAR(64) NOT NULL,
      OPERATION VARCHAR(40) NOT NULL,
      SUBJECTHASH VARCHAR(40) NOT NULL,
      OPERID INTEGER,
      APPLIEDAT TIMESTAMP NOT NULL,
      ANSWER BLOB SUB_TYPE 0,
      CONSTRAINT PK_APPLIEDWRITE PRIMARY KEY (WRITEID, OPERATION, SUBJECTHASH))';
END^
SET TERM ; ^
-- @end
-- @step 12002 1.120 为已执行写操作的记录建立时间索引
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_APPLIEDWRITE_APPLIEDAT')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_APPLIEDWRITE_APPLIEDAT ON APPLIEDWRITE (APPLIEDAT)';
END^
SET TERM ; ^
-- @end

-- 1.120: a deleted bug takes the to-dos its hand-overs wrote with it.
-- @upgrade 12003 1.120 TR_BUGINFO_AD
-- @step 12004 1.120 删除已删除BUG遗留的待办事宜
DELETE FROM OFFICELOGINFO O WHERE O.EXTEXT2 = 'bug'
  AND NOT EXISTS (SELECT 1 FROM BUGINFO B WHERE CAST(B.BUGID AS VARCHAR(20)) = O.EXTEXT1);
-- @end

-- 1.121: a write id names one request: the table keys the id alone, with the
-- digest of the request it named. The ids kept before are dropped with the
-- old table and its index on the time (each id names its write only in the
-- shape it was kept in; the forgetting reads the few days' rows whole).
-- @step 12101 1.121 删除旧的已执行写操作记录表
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
              WHERE RDB$RELATION_NAME = 'APPLIEDWRITE' AND RDB$FIELD_NAME = 'SUBJECTHASH')) THEN
    EXECUTE STATEMENT 'DROP TABLE APPLIEDWRITE';
END^
SET TERM ; ^
-- @end
-- @step 12102 1.121 建立已执行写操作的记录表
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APPLIEDWRITE')) THEN
    EXECUTE STATEMENT 'CREATE TABLE APPLIEDWRITE (
      WRITEID VARCHAR(128) NOT NULL,
      DIGEST CHAR(64) NOT NULL,
      OPERID INTEGER,
      APPLIEDAT TIMESTAMP NOT NULL,
      ANSWER BLOB SUB_TYPE 0,
      CONSTRAINT PK_APPLIEDWRITE PRIMARY KEY (WRITEID))';
END^
SET TERM ; ^
-- @end
