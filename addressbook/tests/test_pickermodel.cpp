#include "addressbook/AddressBookNode.h"
#include "addressbook/RecipientPickerModel.h"

#include <gtest/gtest.h>

namespace {

using Kind = RecipientEntry::Kind;
using Mode = RecipientPickerModel::Mode;

const QList<AddressBookData::Folder> Folders = {
    {3, "ORVANTE_CUSTOMER", "R", "CUSTOMER"},
    {2, "Sales", "S", ""},
    {1, "Staff", "S", ""},
};
const QList<AddressBookData::Group> Groups = {
    {10, "Everyone", 0},
    {11, "Lost", 99},
    {12, "Mapped", 3},
    {13, "Staff Team", 1},
};

QStringList described(const QList<RecipientPickerModel::Node> &nodes)
{
    QStringList texts;
    for (const auto &n : nodes)
        texts << n.key + u'<' + n.parentKey;
    return texts;
}

TEST(RecipientPickerModelTest, TreeKeysAndParentsByMode)
{
    QList<qint32> strays;
    EXPECT_EQ(described(RecipientPickerModel().treeNodes(Folders, Groups, &strays)),
              (QStringList{"SHARED<", "RFLD3<SHARED", "SFLD2<SHARED", "SFLD1<SHARED", "SHGR10<SHARED", "SHGR11<SHARED",
                           "SHGR12<SHARED", "SHGR13<SFLD1"}));
    // A group in a missing or mapped folder goes under the root, reported.
    EXPECT_EQ(strays, (QList<qint32>{11, 12}));

    EXPECT_EQ(described(RecipientPickerModel(Mode::Recipients, true).treeNodes(Folders, Groups)),
              (QStringList{"SHARED<", "SFLD2<SHARED", "SFLD1<SHARED", "SHGR10<SHARED", "SHGR11<SHARED", "SHGR12<SHARED",
                           "SHGR13<SFLD1"}));
    EXPECT_EQ(described(RecipientPickerModel(Mode::Members).treeNodes(Folders, Groups)),
              (QStringList{"SHARED<", "RFLD3<SHARED", "SFLD2<SHARED", "SFLD1<SHARED"}));
    EXPECT_EQ(RecipientPickerModel().treeNodes({}, {}).first().text, "Shared Contacts");
}

TEST(RecipientPickerModelTest, NodeKeysBothWays)
{
    for (const AddressBookNode node : {AddressBookNode::root(), AddressBookNode::sharedFolder(4),
                                       AddressBookNode::mappedFolder(5), AddressBookNode::group(6)})
        EXPECT_EQ(AddressBookNode::fromKey(node.key()), node);
    EXPECT_EQ(AddressBookNode::group(6).key(), "SHGR6");
    for (const QString key : {"", "SFLD", "SFLDx", "LFLD3", "SFLD0", "shared"})
        EXPECT_FALSE(AddressBookNode::fromKey(key).isValid()) << key.toStdString();
}

TEST(RecipientPickerModelTest, ChosenListKeepsOrderAndEachRecipientOnce)
{
    RecipientPickerModel model;
    const RecipientEntry alice{Kind::SharedContact, "1", "Alice", "447700900001"};
    const RecipientEntry team{Kind::SharedGroup, "10", "Everyone", ""};
    const RecipientEntry asha{Kind::ErpContact, "CUST000101", "Asha Verma", "919800000101"};
    const RecipientEntry one{Kind::ErpContact, "1", "Same id, other kind", "1"};
    EXPECT_EQ(model.add({alice, team}), 2);
    EXPECT_EQ(model.add({alice, asha, team, one}), 2);
    EXPECT_EQ(model.chosen(), (QList<RecipientEntry>{alice, team, asha, one}));
    model.remove({3, 1, 3, 9});
    EXPECT_EQ(model.chosen(), (QList<RecipientEntry>{alice, asha}));

    RecipientPickerModel pos(Mode::Recipients, true);
    EXPECT_EQ(pos.add({alice, asha, team}), 2);
    RecipientPickerModel members(Mode::Members);
    EXPECT_EQ(members.add({alice, asha, team}), 2);
    EXPECT_EQ(members.chosen(), (QList<RecipientEntry>{alice, asha}));
}

TEST(RecipientPickerModelTest, ExpandingPutsMembersInPlaceWithoutRepeatsOrNumberlessOnes)
{
    RecipientPickerModel model;
    const RecipientEntry bob{Kind::SharedContact, "2", "Bob", "447700900002"};
    const RecipientEntry alice{Kind::SharedContact, "1", "Alice", "447700900001"};
    const RecipientEntry carol{Kind::SharedContact, "3", "Carol", ""};
    const RecipientEntry asha{Kind::ErpContact, "CUST000101", "Asha Verma", "919800000101"};
    model.add({bob, {Kind::SharedGroup, "10", "Everyone", ""}, asha, {Kind::SharedGroup, "11", "Empty", ""}});
    int asked = 0;
    const auto members = [&](qint32 groupId) {
        ++asked;
        return groupId == 10 ? QList<RecipientEntry>{alice, bob, carol, asha} : QList<RecipientEntry>{};
    };
    EXPECT_EQ(model.selection(true, members),
              (QStringList{"SC|2|Bob|447700900002", "SC|1|Alice|447700900001", "RC|CUST000101|Asha Verma|919800000101"}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(model.selection(false, members),
              (QStringList{"SC|2|Bob|447700900002", "SG|10|Everyone|", "RC|CUST000101|Asha Verma|919800000101",
                           "SG|11|Empty|"}));
}

} // namespace
