-- The login service's own schema, opened on the account being logged into and
-- not published through the data service.

-- @dataset CheckLogin
-- @param OPERID
SELECT O.OPERID, O.OPERNO, O.OPERNAME, O.OPERPWD, O.OPERPYM, O.ISUSE, U.USERDEPT, D.DEPTNAME
FROM OPERINFO O
LEFT JOIN USERINFO U ON O.OPERID = U.USERID
LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID
WHERE O.OPERID = :OPERID;

-- @dataset mbCheckLogin
-- @param OPERNAME text(20)
SELECT O.OPERID, O.OPERNO, O.OPERNAME, O.OPERPWD, O.OPERPYM, O.ISUSE, U.USERDEPT, D.DEPTNAME
FROM OPERINFO O
LEFT JOIN USERINFO U ON O.OPERID = U.USERID
LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID
WHERE O.OPERNAME = :OPERNAME;

-- The enabled operators for the login dialog (read-only); number and 助记码
-- let an operator be typed as well as picked.
-- @dataset USERLIST
SELECT OPERID, OPERNO, OPERNAME, OPERPYM FROM OPERINFO WHERE ISUSE = 1;
