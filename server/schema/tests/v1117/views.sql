-- Views over the rights tables, read by the rights windows and the operator's rights check.

-- The rights of a role with their names.
CREATE VIEW V_ROLERIGHT (ROLEID, RIGHTCODE, RIGHTNAME) AS
  SELECT R.ROLEID, R.RIGHTCODE, I.RIGHTNAME
  FROM ROLERIGHT R LEFT JOIN RIGHTINFO I ON I.RIGHTCODE = R.RIGHTCODE;

-- An operator's effective rights: given directly, and through each of his roles.
-- A code held both ways appears twice; readers ask for Distinct.
CREATE VIEW V_OPERRIGHT (OPERID, RIGHTCODE, RIGHTNAME) AS
  SELECT O.OPERID, O.RIGHTCODE, I.RIGHTNAME
  FROM OPERRIGHT O LEFT JOIN RIGHTINFO I ON I.RIGHTCODE = O.RIGHTCODE
  UNION ALL
  SELECT P.OPERID, R.RIGHTCODE, I.RIGHTNAME
  FROM OPERROLE P JOIN ROLERIGHT R ON R.ROLEID = P.ROLEID
  LEFT JOIN RIGHTINFO I ON I.RIGHTCODE = R.RIGHTCODE;
