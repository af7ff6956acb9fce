-- Named commands (each runs the stored procedure of its name) and the
-- procedure datasets, which select from a selectable stored procedure. A
-- SQLWHERE parameter takes a WHERE fragment that begins with " And " when not
-- empty; the procedure adds it as one condition after its own.

-- @command PR_CHECKDATABEFOREDEL
-- @in IDLIST text(4000)
-- @in TABLENAME text(50)
-- @out ISUCCESS integer
-- @out SMSG text(100)

-- @command PR_MERGERCLIENTINFO
-- @in FROMCLIENTID integer
-- @in TOCLIENTID integer
-- @out ISUCCESS integer
-- @out SMSG text(100)

-- @command PR_HANDOVERCLIENTINFO
-- @in HANDOVERTYPE integer
-- @in IDLIST text(8000)
-- @in NEWUSERID integer
-- @in NEWDEPTID integer
-- @in EXPECTUSER integer
-- @in EXPECTDEPT integer
-- @out ISUCCESS integer
-- @out SMSG text(100)

-- @command PR_INIDATATYPEFLOWINFO
-- @in USERID integer
-- @out ISUCCESS integer

-- @command PR_COPYFLOWPHASEINFO
-- @in FLOW_ID integer
-- @out ISUCCESS integer

-- @command PR_AFTERGOSEAAPPAPPLY
-- @in ID integer
-- @in DATATYPE integer
-- @in FLAG integer
-- @in USERID integer
-- @in APPROVALIDEA text(1000)
-- @in EXPECTSTATE integer
-- @in EXPECTPHASE integer
-- @out ISUCCESS integer
-- @out SMSG text(200)

-- @command PR_AFTERWORKAPPLY
-- @in ID integer
-- @in DATATYPE integer
-- @in FLAG integer
-- @in USERID integer
-- @in APPROVALIDEA text(1000)
-- @in EXPECTSTATE integer
-- @in EXPECTPHASE integer
-- @out ISUCCESS integer
-- @out SMSG text(200)
-- @out PHASENUM integer
-- @out PHASENAME text(50)
-- @out FINSHSTATE integer

-- @command PR_GETNUM
-- @in TYPEID integer
-- @out NUM text(50)

-- @dataset PR_QUERY_CLIENTINFO
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_CLIENTINFO(:SQLWHERE);

-- @dataset PR_QUERY_CLIENTLINKMAN
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_CLIENTLINKMAN(:SQLWHERE);

-- @dataset PR_QUERY_CLIENTCLASSIFY
-- @param ICLASSIFY text(100)
-- @param ICODE text(50)
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_CLIENTCLASSIFY(:ICLASSIFY, :ICODE, :SQLWHERE);

-- @dataset PR_QUERY_CLIENTSTATE
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_CLIENTSTATE(:SQLWHERE);

-- @dataset PR_QUERY_CLIENTRELATION
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_CLIENTRELATION(:SQLWHERE);

-- @dataset PR_QUERY_RELATIONRECORD
-- @param SQLWHERE text(8000)
SELECT * FROM PR_QUERY_RELATIONRECORD(:SQLWHERE);

-- @dataset PR_QUERY_OFFICELOGINFO
-- @param SQLWHERE
SELECT * FROM PR_QUERY_OFFICELOGINFO(:SQLWHERE);

-- @dataset PR_QUERY_THESAURUSINFO
-- @param SQLWHERE
-- @param USERID
SELECT * FROM PR_QUERY_THESAURUSINFO(:SQLWHERE, :USERID);

-- @dataset PR_QUERY_USERPLANPERCENT
-- @param SQLWHERE text(4000)
SELECT * FROM PR_QUERY_USERPLANPERCENT(:SQLWHERE);

-- @dataset PR_GETALARMLIST2
-- @param USERID bigint
-- @param FLAG integer
SELECT * FROM PR_GETALARMLIST2(:USERID, :FLAG);

-- @dataset PR_PLAT
-- @param DATETYPE integer
-- @param USERID integer
-- @param DEPTID integer
-- @param SQLWHERE text(4000)
-- @param FLAG integer
SELECT * FROM PR_PLAT(:DATETYPE, :USERID, :DEPTID, :SQLWHERE, :FLAG);

-- The first parameter is the procedure's "TYPE".
-- @dataset PR_QUERY_SALECHANCE
-- @param TYPE integer
-- @param SQLWHERE text(4000)
SELECT * FROM PR_QUERY_SALECHANCE(:TYPE, :SQLWHERE);

-- @dataset PR_QUERY_CALLPHONE
-- @param ACALL_PHONE
SELECT * FROM PR_QUERY_CALLPHONE(:ACALL_PHONE);
