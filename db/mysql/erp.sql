-- Stand-in for the ERP objects the notification server reaches, MariaDB.
--
-- Run after schema.sql, in the same session ("USE <database>" first):
--   * the KVS$... tables, the V_KVS$... views, admmodule, admsite, v_psite,
--     getsmsrecipient and p_kvs$postasks_ins go into the current database,
--     since the server reaches them through its own connection;
--   * the databases GATEWAY (installation table) and DB_PKG_NOTIFICATION
--     (the notification package's procedures) are shared by every database
--     of the server; they are created if missing and their routines replaced.
-- Every statement is safe to run again, also from several sessions at once.
--
-- The ERP's SQL as the server writes it is Oracle SQL. On MariaDB
-- "SELECT ... FROM DUAL" works as written, but SYSDATE needs its
-- parentheses ("SELECT SYSDATE() FROM DUAL"), and package procedures are
-- called as "CALL DB_PKG_NOTIFICATION.X(...)".
-- Unquoted identifiers may hold "$" on MariaDB, so KVS$TASKS needs no quotes.

SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;

-- Loads into several test databases may run at the same time; the shared
-- databases below are created and replaced by one session at a time.
DO GET_LOCK('qova_erp_stand_in', 60);

-- ---------------------------------------------------------------------------
-- Shared: the ERP installation and the notification package.

CREATE DATABASE IF NOT EXISTS GATEWAY
  CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- One row: the ERP schema user and its password in the ERP's substitution-
-- scrambled form.
CREATE TABLE IF NOT EXISTS GATEWAY.INSTALLATION (
  DB_USERNAME VARCHAR(100) NULL,
  DB_PASSWORD VARCHAR(200) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT INTO GATEWAY.INSTALLATION (DB_USERNAME, DB_PASSWORD)
  SELECT 'qova', '' FROM DUAL
   WHERE NOT EXISTS (SELECT 1 FROM GATEWAY.INSTALLATION);

CREATE DATABASE IF NOT EXISTS DB_PKG_NOTIFICATION
  CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- What the stand-in procedures were asked to do. CALLER is the calling
-- account's user name: a routine cannot see its caller's current database,
-- so tests that must tell their calls apart connect as a user of their own.
CREATE TABLE IF NOT EXISTS DB_PKG_NOTIFICATION.CALL_LOG (
  ID             INT NOT NULL AUTO_INCREMENT,
  PROCEDURE_NAME VARCHAR(64) NOT NULL,
  ARGUMENTS      VARCHAR(200) NULL,
  CALLER         VARCHAR(128) NULL,
  CONNECTION_ID  BIGINT NULL,
  CALLED_AT      DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3),
  PRIMARY KEY (ID),
  KEY IX_CALL_LOG_CALLER (CALLER, PROCEDURE_NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //
CREATE OR REPLACE PROCEDURE DB_PKG_NOTIFICATION.START_OCCURENCE_JOB()
  MODIFIES SQL DATA
BEGIN
  INSERT INTO DB_PKG_NOTIFICATION.CALL_LOG (PROCEDURE_NAME, ARGUMENTS, CALLER, CONNECTION_ID)
  VALUES ('START_OCCURENCE_JOB', '', SUBSTRING_INDEX(USER(), '@', 1), CONNECTION_ID());
END//

CREATE OR REPLACE PROCEDURE DB_PKG_NOTIFICATION.STOP_OCCURENCE_JOB()
  MODIFIES SQL DATA
BEGIN
  INSERT INTO DB_PKG_NOTIFICATION.CALL_LOG (PROCEDURE_NAME, ARGUMENTS, CALLER, CONNECTION_ID)
  VALUES ('STOP_OCCURENCE_JOB', '', SUBSTRING_INDEX(USER(), '@', 1), CONNECTION_ID());
END//

-- Flag 0 takes the task into the ERP's schedule, 1 takes it out.
CREATE OR REPLACE PROCEDURE DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS(
  IN p_task_code INT, IN p_flag INT)
  MODIFIES SQL DATA
BEGIN
  INSERT INTO DB_PKG_NOTIFICATION.CALL_LOG (PROCEDURE_NAME, ARGUMENTS, CALLER, CONNECTION_ID)
  VALUES ('PROCESS_RECCURENCE_TASKS',
          CONCAT(IFNULL(p_task_code, 'NULL'), ',', IFNULL(p_flag, 'NULL')),
          SUBSTRING_INDEX(USER(), '@', 1), CONNECTION_ID());
END//
DELIMITER ;

DO RELEASE_LOCK('qova_erp_stand_in');

-- ---------------------------------------------------------------------------
-- In the current database: ERP objects read and written through the server
-- connection.

CREATE TABLE IF NOT EXISTS admmodule (
  CODE    INT NOT NULL,
  MODNAME VARCHAR(100) NULL,
  PRIMARY KEY (CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Stores; ISEXTINCT 0 marks a live one.
CREATE TABLE IF NOT EXISTS admsite (
  CODE      INT NOT NULL,
  NAME      VARCHAR(100) NULL,
  SHRTNAME  VARCHAR(20) NULL,
  ISEXTINCT INT NOT NULL DEFAULT 0,
  PRIMARY KEY (CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE OR REPLACE VIEW v_psite AS
  SELECT CODE AS SITECODE, NAME AS SITENAME, SHRTNAME AS ALIAS, ISEXTINCT
    FROM admsite;

CREATE TABLE IF NOT EXISTS KVS$CONTACTS_CATEGORY (
  CATEGORY    VARCHAR(50) NOT NULL,
  DESCRIPTION VARCHAR(200) NULL,
  PREFIX      VARCHAR(10) NULL,
  PRIMARY KEY (CATEGORY)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ERP contacts behind V_KVS$REMOTE_CONTACTS; CODE is a four-letter class
-- prefix followed by the contact's code.
CREATE TABLE IF NOT EXISTS KVS$REMOTE_CONTACTS (
  CODE     VARCHAR(30) NOT NULL,
  NAME     VARCHAR(100) NULL,
  MOBILENO VARCHAR(50) NULL,
  CATEGORY VARCHAR(50) NULL,
  PRIMARY KEY (CODE),
  KEY IX_KVS$REMOTE_CONTACTS_CATEGORY (CATEGORY)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE OR REPLACE VIEW V_KVS$REMOTE_CONTACTS AS
  SELECT CODE, NAME, MOBILENO, CATEGORY FROM KVS$REMOTE_CONTACTS;

-- Events; SCHEDULE_TYPE "O" occurrence, "R" recurrence.
CREATE TABLE IF NOT EXISTS KVS$EVENTS (
  CODE            INT NOT NULL,
  NAME            VARCHAR(100) NULL,
  SHORT_NAME      VARCHAR(12) NULL,
  DESCRIPTION     VARCHAR(500) NULL,
  SCHEDULE_TYPE   CHAR(1) NULL,
  ERS_MODULE_CODE INT NULL,
  PRIMARY KEY (CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE OR REPLACE VIEW V_KVS$EVENTS AS
  SELECT ev.CODE, ev.NAME, ev.SHORT_NAME, ev.DESCRIPTION, ev.SCHEDULE_TYPE,
         ev.ERS_MODULE_CODE AS MODULE_CODE, am.MODNAME AS MODULE_NAME
    FROM KVS$EVENTS ev LEFT JOIN admmodule am ON am.CODE = ev.ERS_MODULE_CODE;

-- An event's variables; PLACEMENT "A" all, "B" body and filters, "R" recipients.
CREATE TABLE IF NOT EXISTS KVS$EVENT_VARS (
  KVS$EVENTS_CODE INT NOT NULL,
  NAME            VARCHAR(50) NOT NULL,
  DESCRIPTION     VARCHAR(200) NULL,
  DATATYPE        VARCHAR(20) NULL,
  MAX_LENGTH      INT NULL,
  PLACEMENT       CHAR(1) NULL,
  LOOKUP_SQL      TEXT NULL,
  PRIMARY KEY (KVS$EVENTS_CODE, NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Alert tasks; STATE "A" active, "I" disabled.
CREATE TABLE IF NOT EXISTS KVS$TASKS (
  CODE                INT NOT NULL AUTO_INCREMENT,
  KVS$EVENTS_CODE     INT NULL,
  NAME                VARCHAR(100) NULL,
  `TEXT`              TEXT NULL,
  FILTER_EXISTS       CHAR(1) NULL,
  SCHEDULE            VARCHAR(500) NULL,
  STATE               CHAR(1) NULL,
  LASTMODIFIEDON      DATETIME NULL,
  DBJOB_NAME          VARCHAR(100) NULL,
  LAST_EXECUTION_TIME DATETIME NULL,
  PRIMARY KEY (CODE),
  KEY IX_KVS$TASKS_EVENT (KVS$EVENTS_CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The editor's grid binds these columns by position: keep the order.
CREATE TABLE IF NOT EXISTS KVS$TASK_FILTER (
  CODE                INT NOT NULL AUTO_INCREMENT,
  KVS$TASKS_CODE      INT NULL,
  SEQ                 INT NULL,
  JOIN_CONDITION      VARCHAR(3) NULL,
  KVS$EVENT_VARS_NAME VARCHAR(50) NULL,
  OPERATOR            VARCHAR(20) NULL,
  MULTISELECT         CHAR(1) NULL,
  `VALUE`             VARCHAR(1000) NULL,
  PRIMARY KEY (CODE),
  KEY IX_KVS$TASK_FILTER_TASK (KVS$TASKS_CODE, SEQ)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Exactly two columns: the insert names none.
CREATE TABLE IF NOT EXISTS KVS$TASK_FILTER_MULTIPLE (
  KVS$TASK_FILTER_CODE INT NULL,
  `VALUE`              VARCHAR(1000) NULL,
  KEY IX_KVS$TASK_FILTER_MULTIPLE_FILTER (KVS$TASK_FILTER_CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A task's recipients: an address-book group (SMS_ABGROUPS_ID), an
-- address-book contact ('S'), an ERP contact ('R') or an event variable
-- ('V', CONTACT_CODE "<VAR>"). CONTACT_NAME is the ERP's: filled on insert,
-- since a view computing it by a join would not take inserts on MariaDB.
CREATE TABLE IF NOT EXISTS KVS$TASK_RECIPIENTS (
  KVS$TASKS_CODE  INT NULL,
  SMS_ABGROUPS_ID INT NULL,
  CONTACT_CODE    VARCHAR(50) NULL,
  CONTACT_TYPE    CHAR(1) NULL,
  CONTACT_NAME    VARCHAR(200) NULL,
  KEY IX_KVS$TASK_RECIPIENTS_TASK (KVS$TASKS_CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //
CREATE OR REPLACE TRIGGER TR_KVS$TASK_RECIPIENTS_NAME
BEFORE INSERT ON KVS$TASK_RECIPIENTS FOR EACH ROW
BEGIN
  IF NEW.CONTACT_NAME IS NULL THEN
    IF NEW.SMS_ABGROUPS_ID IS NOT NULL THEN
      SET NEW.CONTACT_NAME =
        (SELECT NAME FROM SMS_ABGROUPS WHERE ID = NEW.SMS_ABGROUPS_ID);
    ELSEIF NEW.CONTACT_TYPE = 'R' THEN
      SET NEW.CONTACT_NAME =
        (SELECT NAME FROM KVS$REMOTE_CONTACTS WHERE CODE = NEW.CONTACT_CODE);
    ELSEIF NEW.CONTACT_TYPE = 'S' THEN
      SET NEW.CONTACT_NAME =
        (SELECT TRIM(CONCAT_WS(' ', FNAME, LNAME)) FROM SMS_ABCONTACTS
          WHERE CAST(ID AS CHAR) = NEW.CONTACT_CODE);
    END IF;
    SET NEW.CONTACT_NAME = IFNULL(NEW.CONTACT_NAME, NEW.CONTACT_CODE);
  END IF;
END//
DELIMITER ;

CREATE OR REPLACE VIEW V_KVS$TASK_RECIPIENTS AS
  SELECT KVS$TASKS_CODE, SMS_ABGROUPS_ID, CONTACT_CODE, CONTACT_TYPE, CONTACT_NAME
    FROM KVS$TASK_RECIPIENTS;

-- A task's POS stores.
CREATE TABLE IF NOT EXISTS KVS$POSTASKS_ALLOC (
  KVS$TASKS_CODE INT NULL,
  ADMSITE_CODE   INT NULL,
  KEY IX_KVS$POSTASKS_ALLOC_TASK (KVS$TASKS_CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- POS registration of a task, one row per task, kept by p_kvs$postasks_ins.
CREATE TABLE IF NOT EXISTS KVS$POSTASKS (
  KVS$TASKS_CODE  INT NOT NULL,
  KVS$EVENTS_CODE INT NULL,
  NAME            VARCHAR(100) NULL,
  `TEXT`          TEXT NULL,
  FILTER_EXISTS   CHAR(1) NULL,
  STATE           CHAR(1) NULL,
  EXPRESSION      MEDIUMTEXT NULL,
  REGISTERED_ON   DATETIME NULL,
  PRIMARY KEY (KVS$TASKS_CODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Alert messages produced by the ERP's jobs; the default data-fetching job
-- takes rows with STATUS 0 and marks them 1.
CREATE TABLE IF NOT EXISTS KVS$VALID_SMS (
  CODE            INT NOT NULL AUTO_INCREMENT,
  STATUS          INT NOT NULL DEFAULT 0,
  `TEXT`          TEXT NULL,
  MOBILENO        VARCHAR(50) NULL,
  SMS_ACKREQD     CHAR(1) NULL,
  SMS_FLASH       CHAR(1) NULL,
  KVS$EVENTS_NAME VARCHAR(100) NULL,
  KVS$TASKS_NAME  VARCHAR(100) NULL,
  ECODE           VARCHAR(50) NULL,
  PRIMARY KEY (CODE),
  KEY IX_KVS$VALID_SMS_STATUS (STATUS)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //
-- The task's recipients as one text, numbers and "<VAR>" tokens separated
-- by ",": groups expand to their members.
CREATE OR REPLACE FUNCTION getsmsrecipient(p_task_code INT)
  RETURNS TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
  READS SQL DATA
BEGIN
  DECLARE result TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
  SELECT GROUP_CONCAT(number ORDER BY seq SEPARATOR ',') INTO result FROM (
    SELECT 1 AS seq, r.CONTACT_CODE AS number
      FROM KVS$TASK_RECIPIENTS r
     WHERE r.KVS$TASKS_CODE = p_task_code AND r.CONTACT_TYPE = 'V'
    UNION ALL
    SELECT 2, rc.MOBILENO
      FROM KVS$TASK_RECIPIENTS r JOIN KVS$REMOTE_CONTACTS rc ON rc.CODE = r.CONTACT_CODE
     WHERE r.KVS$TASKS_CODE = p_task_code AND r.CONTACT_TYPE = 'R'
    UNION ALL
    SELECT 3, CONCAT(IFNULL(c.COUNTRYCODE, ''), c.MOBILENO)
      FROM KVS$TASK_RECIPIENTS r JOIN SMS_ABCONTACTS c ON CAST(c.ID AS CHAR) = r.CONTACT_CODE
     WHERE r.KVS$TASKS_CODE = p_task_code AND r.CONTACT_TYPE = 'S'
       AND r.SMS_ABGROUPS_ID IS NULL
    UNION ALL
    SELECT 4, CONCAT(IFNULL(c.COUNTRYCODE, ''), c.MOBILENO)
      FROM KVS$TASK_RECIPIENTS r
      JOIN SMS_ABGROUPMAPS m ON m.GROUP_ID = r.SMS_ABGROUPS_ID AND m.CONTACT_TYPE = 'S'
      JOIN SMS_ABCONTACTS c ON CAST(c.ID AS CHAR) = m.CONTACT_ID
     WHERE r.KVS$TASKS_CODE = p_task_code
    UNION ALL
    SELECT 5, rc.MOBILENO
      FROM KVS$TASK_RECIPIENTS r
      JOIN SMS_ABGROUPMAPS m ON m.GROUP_ID = r.SMS_ABGROUPS_ID AND m.CONTACT_TYPE = 'R'
      JOIN KVS$REMOTE_CONTACTS rc ON rc.CODE = m.CONTACT_ID
     WHERE r.KVS$TASKS_CODE = p_task_code
  ) numbers;
  RETURN IFNULL(result, '');
END//

-- Registers a task of a POS event for the stores: one KVS$POSTASKS row per
-- task, replaced on every save.
CREATE OR REPLACE PROCEDURE p_kvs$postasks_ins(
  IN p_task_code INT, IN p_event_code INT,
  IN p_name VARCHAR(100), IN p_text TEXT,
  IN p_filter_exists CHAR(1), IN p_state CHAR(1), IN p_expression MEDIUMTEXT)
  MODIFIES SQL DATA
BEGIN
  DELETE FROM KVS$POSTASKS WHERE KVS$TASKS_CODE = p_task_code;
  INSERT INTO KVS$POSTASKS (KVS$TASKS_CODE, KVS$EVENTS_CODE, NAME, `TEXT`,
                            FILTER_EXISTS, STATE, EXPRESSION, REGISTERED_ON)
  VALUES (p_task_code, p_event_code, p_name, p_text,
          p_filter_exists, p_state, p_expression, NOW());
END//
DELIMITER ;

-- ---------------------------------------------------------------------------
-- Sample rows for the demo installation and the tests.

INSERT IGNORE INTO admmodule (CODE, MODNAME) VALUES
  (1, 'POS'),
  (2, 'Finance'),
  (3, 'Inventory');

INSERT IGNORE INTO admsite (CODE, NAME, SHRTNAME, ISEXTINCT) VALUES
  (101, 'Central Store', 'CENTRAL', 0),
  (102, 'Harbour Road Store', 'HARBOUR', 0),
  (103, 'Old Market Store', 'OLDMKT', 1);

INSERT IGNORE INTO KVS$CONTACTS_CATEGORY (CATEGORY, DESCRIPTION, PREFIX) VALUES
  ('CUSTOMER', 'Customers', 'CUST'),
  ('VENDOR', 'Vendors', 'VEND'),
  ('AGENT', 'Agents', 'AGNT');

INSERT IGNORE INTO KVS$REMOTE_CONTACTS (CODE, NAME, MOBILENO, CATEGORY) VALUES
  ('CUST000101', 'Asha Verma', '919800000101', 'CUSTOMER'),
  ('CUST000102', 'Bruno Silva', '919800000102', 'CUSTOMER'),
  ('CUST000103', 'Chen Wei', '919800000103', 'CUSTOMER'),
  ('VEND000201', 'Delta Supplies', '919800000201', 'VENDOR'),
  ('VEND000202', 'Evergreen Traders', '919800000202', 'VENDOR'),
  ('AGNT000301', 'Farah Khan', '919800000301', 'AGENT');

INSERT IGNORE INTO KVS$EVENTS (CODE, NAME, SHORT_NAME, DESCRIPTION, SCHEDULE_TYPE, ERS_MODULE_CODE) VALUES
  (1, 'Sale Invoice Saved', 'SALEINV', 'A sale invoice was saved at a store', 'O', 1),
  (2, 'Daily Sales Summary', 'DAILYSALE', 'Sales of the day per store', 'R', 1),
  (3, 'Payment Overdue', 'PAYDUE', 'A customer payment is overdue', 'R', 2),
  (4, 'Stock Below Minimum', 'LOWSTOCK', 'An item fell below its minimum stock', 'O', 3);

INSERT IGNORE INTO KVS$EVENT_VARS (KVS$EVENTS_CODE, NAME, DESCRIPTION, DATATYPE, MAX_LENGTH, PLACEMENT, LOOKUP_SQL) VALUES
  (1, 'CUSTOMER_MOBILE', 'Mobile number of the customer', 'VARCHAR', 20, 'R', NULL),
  (1, 'CUSTOMER_NAME', 'Name of the customer', 'VARCHAR', 100, 'A', NULL),
  (1, 'INVOICE_AMOUNT', 'Net amount of the invoice', 'NUMBER', 12, 'B', NULL),
  (1, 'SITE_CODE', 'Store of the sale', 'NUMBER', 10, 'B',
     'SELECT SITECODE, SITENAME FROM v_psite WHERE ISEXTINCT = 0'),
  (2, 'SITE_NAME', 'Name of the store', 'VARCHAR', 100, 'A', NULL),
  (2, 'TOTAL_SALES', 'Net sales of the day', 'NUMBER', 12, 'B', NULL),
  (3, 'CUSTOMER_MOBILE', 'Mobile number of the customer', 'VARCHAR', 20, 'R', NULL),
  (3, 'DUE_AMOUNT', 'Amount overdue', 'NUMBER', 12, 'B', NULL),
  (4, 'ITEM_NAME', 'Name of the item', 'VARCHAR', 100, 'A', NULL),
  (4, 'MODULE_CODE', 'Module of the item', 'NUMBER', 10, 'B',
     'SELECT CODE, MODNAME FROM admmodule');
