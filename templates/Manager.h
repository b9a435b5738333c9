#pragma once

#include "templates/TemplatesContext.h"

#include <QObject>
#include <QString>

namespace templates {

// The templates component as the management program and the composer reach
// it, by member name. Every Manager of a thread shares one state
// (TemplatesContext). No member throws: every failure ends in result 0.
class Manager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedTemplate READ SelectedTemplate)

public:
    static constexpr auto ProgID = "QOVAMsgTemplates.Manager";

    // Makes the class creatable by its ProgID in this process.
    static void registerClass();

    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    // The trimmed text of the template chosen by Select since the last
    // LoadTemplates; "" when none was.
    QString SelectedTemplate() const;

    Q_INVOKABLE qint16 Init(const QString &p_DBString, const QString &p_DbType, qint16 p_CalledFrom,
                            const QString &p_UserID, const QString &p_LogFile = QString());
    // Management: the list window modeless, 1 at once; otherwise modal, 1
    // when it has closed.
    Q_INVOKABLE qint16 LoadTemplates(qint32 p_UserID, qint16 p_LoadFor);
    // The editors, modal; 1 means the editor was shown, not that it saved.
    Q_INVOKABLE qint16 AddTemplate(qint32 p_UserID, qint32 p_FolderID);
    Q_INVOKABLE qint16 EditTemplate(qint32 p_UserID, qint32 p_TemplateID, qint32 p_FolderID);
    Q_INVOKABLE qint16 AddTemplateFolder(qint32 p_UserID, qint32 p_ParentFolderID);
    Q_INVOKABLE qint16 EditTemplateFolder(qint32 p_UserID, qint32 p_FolderID);

private:
    // Not initialised: the box in the caller's spelling and the log line.
    static bool initialised(const char *message);
    // Takes the caller's id and reads the rights; false after the refusal
    // box when the user is no administrator.
    static bool mayModify(qint32 userId, const char *refusal);
    // The editor methods: the checks, then the editor set up and shown modal.
    template <class Editor, class Setup>
    static qint16 showEditor(const QString &errorText, qint32 userId, const char *refusal, Setup setup);
};

} // namespace templates
