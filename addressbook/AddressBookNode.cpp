#include "addressbook/AddressBookNode.h"

namespace {

struct Prefix {
    AddressBookNode::Kind kind;
    const char *text;
};

constexpr Prefix Prefixes[] = {
    {AddressBookNode::Kind::SharedFolder, "SFLD"},
    {AddressBookNode::Kind::MappedFolder, "RFLD"},
    {AddressBookNode::Kind::Group, "SHGR"},
};

} // namespace

QString AddressBookNode::key() const
{
    if (kind == Kind::Root)
        return QString::fromLatin1(RootKey);
    for (const Prefix &p : Prefixes) {
        if (p.kind == kind)
            return QString::fromLatin1(p.text) + QString::number(id);
    }
    return QString();
}

AddressBookNode AddressBookNode::fromKey(const QString &key)
{
    if (key == QLatin1String(RootKey))
        return root();
    for (const Prefix &p : Prefixes) {
        if (!key.startsWith(QLatin1String(p.text)))
            continue;
        bool ok = false;
        const qint32 id = key.mid(4).toInt(&ok);
        return ok && id > 0 ? AddressBookNode{p.kind, id} : AddressBookNode{};
    }
    return {};
}
