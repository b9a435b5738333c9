-- Server database of the notification server, MariaDB 10.11 / MySQL dialect.
--
-- Run after "USE <database>": the script never names its database, so the
-- same text loads the installation's database and every test database.
-- Every statement is safe to run again on a loaded database.
--
-- Conventions the code relies on:
--   * dates are DATE columns bound from and compared as "YYYYMMDD" text;
--     times are "hh:mm:ss" text in CHAR(8) columns beside them;
--   * ids are 32-bit and assigned by the database;
--   * inserts leave MESSAGE_STATUS, TRY_COUNT, RULESTAT, AGENTSTAT, DELETED
--     and STATE out and take the defaults below;
--   * the collation is case-insensitive (BIND_MODE = 'RECEIVER' matches the
--     stored "Receiver").
-- Column names are upper case; readers look fields up case-insensitively.
-- Procedures and triggers sit between DELIMITER lines so that the mariadb
-- client and the test fixture's splitter both take them whole.

SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;

-- Outgoing queue: one row is one message (or one piece of one) to one number.
-- The job editor lists these columns in catalogue order and stores one
-- mapping key per column, so the set and the order are fixed.
CREATE TABLE IF NOT EXISTS SMS_MESSAGE_POOL (
  ID             INT NOT NULL AUTO_INCREMENT,
  USER_ID        INT NULL,
  ACCOUNT_ID     INT NULL,
  AGENT_ID       INT NULL,
  JOB_ID         INT NULL,
  MESSAGE_TO     VARCHAR(20) NULL,
  MESSAGE_TEXT   VARCHAR(1000) NULL,
  MESSAGE_FROM   VARCHAR(20) NULL,
  SENDER_ADDRESS VARCHAR(50) NULL,
  CREATE_DATE    DATE NULL,
  CREATE_TIME    CHAR(8) NULL,
  SCHEDULED_DATE DATE NULL,
  SCHEDULED_TIME CHAR(8) NULL,
  SEND_DATE      DATE NULL,
  SEND_TIME      CHAR(8) NULL,
  MESSAGE_STATUS INT NOT NULL DEFAULT 0,
  ERROR_CODE     INT NULL,
  SMSC_ID        VARCHAR(64) NULL,
  `UNICODE`      INT NOT NULL DEFAULT 0,
  FLASH          INT NOT NULL DEFAULT 0,
  ACKREQD        INT NOT NULL DEFAULT 0,
  ADDR_TON       INT NULL,
  ADDR_NPI       INT NULL,
  PRIORITY       INT NOT NULL DEFAULT 0,
  TRY_COUNT      INT NOT NULL DEFAULT 0,
  CUSTOM_ID      VARCHAR(20) NULL,
  CREDITS_USED   DOUBLE NULL,
  PRIMARY KEY (ID),
  -- The workers' due select: own connection, status, schedule.
  KEY IX_SMS_MESSAGE_POOL_DUE (ACCOUNT_ID, MESSAGE_STATUS, SCHEDULED_DATE, SCHEDULED_TIME),
  KEY IX_SMS_MESSAGE_POOL_USER (USER_ID, MESSAGE_STATUS),
  KEY IX_SMS_MESSAGE_POOL_AGENT (AGENT_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Received messages; the segments of a long message are joined into one row,
-- hence the long text. No column NAME here: the processor selects A.*, B.NAME.
CREATE TABLE IF NOT EXISTS SMS_MESSAGE_POOL_IN (
  ID             INT NOT NULL AUTO_INCREMENT,
  ACCOUNT_ID     INT NULL,
  USER_ID        INT NULL,
  MESSAGE_FROM   VARCHAR(20) NULL,
  MESSAGE_TO     VARCHAR(20) NULL,
  MESSAGE_TEXT   MEDIUMTEXT NULL,
  RECEIVE_DATE   DATE NULL,
  RECEIVE_TIME   CHAR(8) NULL,
  MSG_REF_NUM    INT NULL,
  MSG_TOTAL_SEQ  INT NULL,
  MSG_SEQ_NUM    INT NULL,
  MSG_ALLRECVD   INT NULL,
  RULESTAT       INT NOT NULL DEFAULT 0,
  AGENTSTAT      INT NOT NULL DEFAULT 0,
  MESSAGE_STATUS INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  -- The processor's poll, (RULESTAT <= 0 OR AGENTSTAT <= 0) AND MSG_ALLRECVD = 1,
  -- as an index-merge union of these two.
  KEY IX_SMS_MESSAGE_POOL_IN_RULESTAT (RULESTAT, MSG_ALLRECVD),
  KEY IX_SMS_MESSAGE_POOL_IN_AGENTSTAT (AGENTSTAT, MSG_ALLRECVD),
  -- The append of a later segment: sender, reference, not yet complete.
  KEY IX_SMS_MESSAGE_POOL_IN_APPEND (MESSAGE_FROM, MSG_REF_NUM, MSG_ALLRECVD),
  KEY IX_SMS_MESSAGE_POOL_IN_ACCOUNT (ACCOUNT_ID, MESSAGE_STATUS),
  KEY IX_SMS_MESSAGE_POOL_IN_USER (USER_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Parts of long received messages until every part is there. A part is
-- stored once; the complete message moves into SMS_MESSAGE_POOL_IN in the
-- transaction that stores its last part, and its parts stay, COMPLETED 1,
-- so that a repeated part is recognised, until the age limit removes them.
CREATE TABLE IF NOT EXISTS SMS_MESSAGE_PARTS_IN (
  ID             INT NOT NULL AUTO_INCREMENT,
  ACCOUNT_ID     INT NULL,
  MESSAGE_FROM   VARCHAR(20) NULL,
  MESSAGE_TO     VARCHAR(20) NULL,
  MSG_REF_NUM    INT NULL,
  MSG_TOTAL_SEQ  INT NULL,
  MSG_SEQ_NUM    INT NULL,
  MESSAGE_TEXT   MEDIUMTEXT NULL,
  RECEIVE_DATE   DATE NULL,
  RECEIVE_TIME   CHAR(8) NULL,
  COMPLETED      INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  UNIQUE KEY UX_SMS_MESSAGE_PARTS_IN_PART (ACCOUNT_ID, MESSAGE_FROM, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM),
  KEY IX_SMS_MESSAGE_PARTS_IN_AGE (COMPLETED, RECEIVE_DATE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Users' inboxes (TYPE 0) and user notifications (TYPE 1). Nothing reads the
-- rows back; ID is a surrogate key only. MESSAGE_TEXT is long because an
-- inbox row copies a received message, which may be a joined long one.
CREATE TABLE IF NOT EXISTS SMS_USERMESSAGE (
  ID           INT NOT NULL AUTO_INCREMENT,
  MESSAGE_ID   INT NULL,
  `TYPE`       INT NULL,
  USER_ID      INT NULL,
  ACCOUNT_ID   INT NULL,
  ACCOUNTNAME  VARCHAR(50) NULL,
  MESSAGE_FROM VARCHAR(20) NULL,
  CONTACTNAME  VARCHAR(50) NULL,
  MESSAGE_TEXT MEDIUMTEXT NULL,
  CUSTOM_ID    VARCHAR(20) NULL,
  AGENT_ID     INT NULL,
  RECEIVE_DATE DATE NULL,
  RECEIVE_TIME CHAR(8) NULL,
  PRIMARY KEY (ID),
  KEY IX_SMS_USERMESSAGE_USER (USER_ID, `TYPE`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Connections: GSM devices ("P"), SMPP gateways ("S"), HTTPS gateways ("H").
CREATE TABLE IF NOT EXISTS SMS_ACCOUNT (
  ID                   INT NOT NULL AUTO_INCREMENT,
  NAME                 VARCHAR(50) NULL,
  `TYPE`               CHAR(1) NULL,
  STATE                INT NOT NULL DEFAULT 0,
  DELETED              INT NOT NULL DEFAULT 0,
  STARTMODE            CHAR(1) NULL,
  NO_OF_TRY            INT NULL,
  BIND_MODE            VARCHAR(20) NULL,
  DATAPOLL_INTERVAL    INT NULL,
  ENQUIRELINK_INTERVAL INT NULL,
  LOGGING              INT NULL,
  MESSAGE_LENGTH       INT NULL,
  PORTNAME             VARCHAR(100) NULL,
  LATENCY              INT NULL,
  IMEI                 VARCHAR(50) NULL,
  SMSC_IP              VARCHAR(15) NULL,
  SMSC_PORT            INT NULL,
  SYSTEM_ID            VARCHAR(16) NULL,
  PASSWORD             VARCHAR(10) NULL,
  SYSTEM_TYPE          VARCHAR(13) NULL,
  INTERFACE_VERSION    VARCHAR(10) NULL,
  ADDR_TON             INT NULL,
  ADDR_NPI             INT NULL,
  SOURCE_ADDR          VARCHAR(21) NULL,
  ADDRESS_RANGE        VARCHAR(41) NULL,
  BIND_TIMEOUT         INT NULL,
  RETRY_COUNT          INT NULL,
  RETRY_INTERVAL       INT NULL,
  MAX_MESSAGES         INT NULL,
  USE_PAYLOAD_TLV      INT NULL,
  DEST_ADDR_TON        INT NULL,
  DEST_ADDR_NPI        INT NULL,
  URL                  TEXT NULL,
  COUNTRY_PREFIX       VARCHAR(10) NULL,
  DEFAULTAC            INT NULL,
  PRIMARY KEY (ID),
  KEY IX_SMS_ACCOUNT_DELETED (DELETED)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Users. PASSWORD holds a self-describing PBKDF2 hash text (or, until the
-- next login, the legacy hex form).
CREATE TABLE IF NOT EXISTS SMS_USERS (
  ID                      INT NOT NULL AUTO_INCREMENT,
  NAME                    VARCHAR(50) NULL,
  FULLNAME                VARCHAR(50) NULL,
  PASSWORD                VARCHAR(255) NULL,
  ADMIN                   INT NULL,
  DISABLED                INT NOT NULL DEFAULT 0,
  DELETED                 INT NOT NULL DEFAULT 0,
  CREDIT_LIMIT            DOUBLE NULL,
  CREDITS_USED            DOUBLE NOT NULL DEFAULT 0,
  SENDER_ADDRESS          VARCHAR(21) NULL,
  SENDER_ADDRESS_OVERRIDE CHAR(1) NULL,
  LOGGEDIN                INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  KEY IX_SMS_USERS_NAME (NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Which user may send through which connection. No key: the editors delete
-- and insert, and a repeated grant must not fail.
CREATE TABLE IF NOT EXISTS SMS_USERACCOUNT (
  USER_ID    INT NULL,
  ACCOUNT_ID INT NULL,
  KEY IX_SMS_USERACCOUNT_USER (USER_ID, ACCOUNT_ID),
  KEY IX_SMS_USERACCOUNT_ACCOUNT (ACCOUNT_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Keyword processors. Their ids share AGENT_ID with the origin codes 9997
-- (job), 9998 (rule) and 9999 (composer); the trigger below skips those.
CREATE TABLE IF NOT EXISTS SMS_SERVICE (
  ID             INT NOT NULL AUTO_INCREMENT,
  NAME           VARCHAR(50) NULL,
  `TYPE`         CHAR(1) NULL,
  INSTALLPATH    VARCHAR(1024) NULL,
  PROGID         VARCHAR(100) NULL,
  OUT_ACCOUNT_ID INT NULL,
  DISABLED       INT NOT NULL DEFAULT 0,
  STARTMODE      CHAR(1) NULL,
  LOGGING        INT NULL,
  DELETED        INT NOT NULL DEFAULT 0,
  STATE          INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //
CREATE OR REPLACE TRIGGER TR_SMS_SERVICE_SKIP_ORIGIN_IDS
BEFORE INSERT ON SMS_SERVICE FOR EACH ROW
BEGIN
  DECLARE next_id BIGINT;
  IF NEW.ID IS NULL OR NEW.ID = 0 THEN
    SELECT AUTO_INCREMENT INTO next_id FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'SMS_SERVICE';
    IF next_id BETWEEN 9997 AND 9999 THEN
      SET NEW.ID = 10000;
    END IF;
  ELSEIF NEW.ID BETWEEN 9997 AND 9999 THEN
    SIGNAL SQLSTATE '45000'
      SET MESSAGE_TEXT = 'SMS_SERVICE.ID 9997-9999 are reserved origin codes';
  END IF;
END//
DELIMITER ;

CREATE TABLE IF NOT EXISTS SMS_SERVICECOMMANDS (
  SERVICE_ID INT NULL,
  COMMAND    VARCHAR(50) NULL,
  KEY IX_SMS_SERVICECOMMANDS_SERVICE (SERVICE_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS SMS_SERVICEACCOUNT (
  SERVICE_ID INT NULL,
  ACCOUNT_ID INT NULL,
  KEY IX_SMS_SERVICEACCOUNT_SERVICE (SERVICE_ID),
  KEY IX_SMS_SERVICEACCOUNT_ACCOUNT (ACCOUNT_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Data-fetching jobs; SETTINGS is the job's INI text.
CREATE TABLE IF NOT EXISTS SMS_JOBS (
  ID             INT NOT NULL AUTO_INCREMENT,
  NAME           VARCHAR(50) NULL,
  `TYPE`         INT NULL,
  AUTOSTART      INT NULL,
  OUT_ACCOUNT_ID INT NULL,
  SETTINGS       MEDIUMTEXT NULL,
  STATE          INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Message rules, evaluated in ascending PRIORITY (kept distinct by the rules window).
CREATE TABLE IF NOT EXISTS SMS_RULES (
  ID          INT NOT NULL AUTO_INCREMENT,
  NAME        VARCHAR(100) NOT NULL,
  PRIORITY    INT NOT NULL,
  ACTIVE      INT NOT NULL DEFAULT 1,
  DELETED     INT NOT NULL DEFAULT 0,
  QUERYPARAM  TEXT NULL,
  ACTIONPARAM TEXT NULL,
  PRIMARY KEY (ID),
  KEY IX_SMS_RULES_ACTIVE (ACTIVE, DELETED, PRIORITY)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Exactly one row, created at the first start. RECEIVE_INTERVAL may never be
-- Null: the processor does not start on a Null.
CREATE TABLE IF NOT EXISTS SMS_SERVERSETTINGS (
  ID               INT NOT NULL AUTO_INCREMENT,
  AUTOSHUTDOWN     VARCHAR(100) NULL,
  RECEIVE_INTERVAL INT NOT NULL DEFAULT 5,
  VERSION          VARCHAR(50) NULL,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Address book: contacts (USER_ID 0 = shared), folders, groups, members.
CREATE TABLE IF NOT EXISTS SMS_ABCONTACTS (
  ID           INT NOT NULL AUTO_INCREMENT,
  USER_ID      INT NOT NULL DEFAULT 0,
  FOLDER_ID    INT NOT NULL DEFAULT 0,
  FNAME        VARCHAR(50) NULL,
  MNAME        VARCHAR(50) NULL,
  LNAME        VARCHAR(50) NULL,
  MOBILENO     VARCHAR(50) NULL,
  EMAIL        VARCHAR(50) NULL,
  ADDRESS      VARCHAR(50) NULL,
  ORGANISATION VARCHAR(50) NULL,
  SEX          VARCHAR(1) NULL,
  COUNTRYCODE  VARCHAR(10) NULL,
  AGE          INT NULL,
  CITY         VARCHAR(100) NULL,
  STATE        VARCHAR(100) NULL,
  COUNTRY      VARCHAR(100) NULL,
  ZIP          VARCHAR(20) NULL,
  HOMEPHONE    VARCHAR(20) NULL,
  OFFICEPHONE  VARCHAR(20) NULL,
  FAX          VARCHAR(20) NULL,
  BIRTHDAY     DATE NULL,
  ANNIVERSARY  DATE NULL,
  HOBBY        VARCHAR(100) NULL,
  PRIMARY KEY (ID),
  KEY IX_SMS_ABCONTACTS_FOLDER (FOLDER_ID),
  KEY IX_SMS_ABCONTACTS_MOBILENO (MOBILENO),
  KEY IX_SMS_ABCONTACTS_USER (USER_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- TYPE 'S' shared, 'R' mapped to an ERP contact category, 'L' local.
CREATE TABLE IF NOT EXISTS SMS_ABFOLDERS (
  ID                       INT NOT NULL AUTO_INCREMENT,
  `TYPE`                   CHAR(1) NULL,
  NAME                     VARCHAR(100) NULL,
  PARENTFOLDERID           INT NOT NULL DEFAULT 0,
  USER_ID                  INT NOT NULL DEFAULT 0,
  REMOTE_CONTACTS_CATEGORY VARCHAR(50) NULL,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS SMS_ABGROUPS (
  ID        INT NOT NULL AUTO_INCREMENT,
  NAME      VARCHAR(100) NULL,
  FOLDER_ID INT NOT NULL DEFAULT 0,
  USER_ID   INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  KEY IX_SMS_ABGROUPS_FOLDER (FOLDER_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- CONTACT_ID is text: it holds SMS_ABCONTACTS ids ('S') and ERP contact
-- codes ('R'). The import leaves CONTACT_TYPE out and relies on 'S'.
CREATE TABLE IF NOT EXISTS SMS_ABGROUPMAPS (
  GROUP_ID     INT NULL,
  CONTACT_ID   VARCHAR(50) NULL,
  CONTACT_TYPE CHAR(1) NOT NULL DEFAULT 'S',
  KEY IX_SMS_ABGROUPMAPS_GROUP (GROUP_ID, CONTACT_TYPE),
  KEY IX_SMS_ABGROUPMAPS_CONTACT (CONTACT_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Message templates and their folders. The editors keep names unique over
-- each table; the NAME indexes serve their look-ups. New rows are known by
-- the id their insert returns.
CREATE TABLE IF NOT EXISTS SMS_TEMPLATES (
  ID          INT NOT NULL AUTO_INCREMENT,
  NAME        VARCHAR(50) NULL,
  MSG_TEXT    VARCHAR(1000) NULL,
  FOLDER_ID   INT NOT NULL DEFAULT 0,
  USER_ID     INT NULL,
  CUSTOMER_ID INT NULL,
  PRIMARY KEY (ID),
  KEY IX_SMS_TEMPLATES_NAME (NAME),
  KEY IX_SMS_TEMPLATES_FOLDER (FOLDER_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS SMS_TEMPLATEFOLDERS (
  ID             INT NOT NULL AUTO_INCREMENT,
  NAME           VARCHAR(50) NULL,
  PARENTFOLDERID INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ID),
  KEY IX_SMS_TEMPLATEFOLDERS_NAME (NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
