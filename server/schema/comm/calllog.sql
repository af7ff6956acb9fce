-- The communication service's own schema: the call log, with generated statements.

-- @dataset CALLLOG
-- @table CALLLOG
-- @key ID
-- @generator ID Gen_Calllog_ID
-- @field RECTOTAL text(40)
