#include "ui/pargen_dialog.hpp"

#include "comm/pargen_texts.hpp"
#include "comm/pargen_validation.hpp"
#include "lang/lang_strings.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <span>

namespace vellicor {
namespace {

namespace text = pargen_text;

constexpr int Client_Width = 460;
constexpr int Client_Height = 700;
constexpr int Panel_Bottom_Margin = 12; // below the last visible control of a panel
constexpr int Octet_Width = 36;
constexpr int Label_Width = 140;

// A category panel: a header that folds the body away and back.
struct Built_Panel {
    QWidget* panel;
    QToolButton* header;
    // Installed on the body, so parentWidget() gives the widget that the panel's controls need as
    // parent in order to fold away with it.
    QGridLayout* rows;
};

Built_Panel Make_Panel(QWidget& parent, const char* name) {
    auto* panel = new QWidget(&parent); // owned by the column, as every control below
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Not a checkable button: a style may fill a checked one with the highlight colour (the
    // Windows one does); the arrow tells whether the panel is open. Panels start expanded.
    auto* header = new QToolButton(panel);
    header->setObjectName("Header");
    header->setArrowType(Qt::DownArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    auto* body = new QWidget(panel);
    body->setObjectName("Body");
    auto* rows = new QGridLayout(body);
    rows->setContentsMargins(8, 8, 8, Panel_Bottom_Margin);
    rows->setColumnMinimumWidth(0, Label_Width); // one label column down the whole dialog
    rows->setColumnStretch(1, 1);
    column->addWidget(header);
    column->addWidget(body);
    QObject::connect(header, &QToolButton::clicked, body, [header, body] {
        const bool expanded = body->isHidden();
        header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(expanded);
    });
    return {panel, header, rows};
}

// An edit without a length limit: a limit would cut a longer text read from the file when it is
// shown, and OK would then write the cut text. The check on OK refuses what is too long.
QLineEdit* Make_Edit(QWidget& parent, const char* name) {
    auto* edit = new QLineEdit(&parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* Make_Check(QWidget& parent, const char* name) {
    auto* box = new QCheckBox(&parent);
    box->setObjectName(name);
    return box;
}

// The position of an item is the value kept in the settings: Put_Settings selects by index and
// Collect_Settings stores currentIndex(). Reordering the items, or inserting one in the middle,
// would change what an already saved number selects.
QComboBox* Make_List(QWidget& parent, const char* name, std::span<const std::string_view> items) {
    auto* list = new QComboBox(&parent);
    list->setObjectName(name);
    list->setEditable(false); // no free text
    for (const std::string_view item : items) {
        list->addItem(To_Q(item));
    }
    return list;
}

// The four octet edits of an address in one row, separated by "." labels.
QWidget* Make_Octet_Row(QWidget& parent, const char* const (&names)[4], QLineEdit* (&edits)[4]) {
    // Both parameters are references to arrays of exactly four, so an array of another length does
    // not compile. The edits are handed back through the second one, which has to be the member
    // array that the "." chains, Put_Settings and Collect_Settings use later.
    auto* row = new QWidget(&parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            line->addWidget(new QLabel(".", row));
        }
        edits[i] = Make_Edit(*row, names[i]);
        edits[i]->setFixedWidth(Octet_Width);
        edits[i]->setAlignment(Qt::AlignRight);
        line->addWidget(edits[i]);
    }
    line->addStretch(1);
    return row;
}

// Selects the first item when the position is out of range. With three items, 2 stays 2, while 3
// and -1 both become 0, and OK then stores 0, since Collect_Settings takes what the list shows.
void Set_Index(QComboBox& list, int position) {
    list.setCurrentIndex(position >= 0 && position < list.count() ? position : 0);
}

// Object names in octet order. One index runs through these names, the member pointers below and
// the edit arrays, so entry i has to mean the same octet in each of them.
constexpr const char* Pri_DNS_Names[4] = {"E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2",
                                          "E_EthConn_Pri_DNS_IP3", "E_EthConn_Pri_DNS_IP4"};
constexpr const char* Sec_DNS_Names[4] = {"E_EthConn_Sec_DNS_IP1", "E_EthConn_Sec_DNS_IP2",
                                          "E_EthConn_Sec_DNS_IP3", "E_EthConn_Sec_DNS_IP4"};
constexpr const char* IP_Names[4] = {"E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3",
                                     "E_Ethernet_IP4"};
constexpr const char* SM_Names[4] = {"E_Ethernet_SM1", "E_Ethernet_SM2", "E_Ethernet_SM3",
                                     "E_Ethernet_SM4"};
constexpr const char* GAT_Names[4] = {"E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3",
                                      "E_Ethernet_GAT4"};

using S = TParGen_Settings;

// The octet fields behind each row of octet edits, in octet order.
constexpr std::string S::*Pri_DNS_Fields[4] = {&S::Eth_Conn_Primary_DNS1, &S::Eth_Conn_Primary_DNS2,
                                               &S::Eth_Conn_Primary_DNS3,
                                               &S::Eth_Conn_Primary_DNS4};
constexpr std::string S::*Sec_DNS_Fields[4] = {
    &S::Eth_Conn_Secondary_DNS1, &S::Eth_Conn_Secondary_DNS2, &S::Eth_Conn_Secondary_DNS3,
    &S::Eth_Conn_Secondary_DNS4};
constexpr std::string S::*IP_Fields[4] = {&S::Ethernet_IP1, &S::Ethernet_IP2, &S::Ethernet_IP3,
                                          &S::Ethernet_IP4};
constexpr std::string S::*SM_Fields[4] = {&S::Ethernet_SM1, &S::Ethernet_SM2, &S::Ethernet_SM3,
                                          &S::Ethernet_SM4};
constexpr std::string S::*GAT_Fields[4] = {&S::Ethernet_GAT1, &S::Ethernet_GAT2, &S::Ethernet_GAT3,
                                           &S::Ethernet_GAT4};

} // namespace

TFParGen::TFParGen(App_State& state, Message_Service& messages, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages) {
    setObjectName("TFParGen");
    setModal(true);
    setFixedSize(Client_Width, Client_Height);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);

    CPG_ParGen = new QScrollArea(this);
    CPG_ParGen->setObjectName("CPG_ParGen");
    CPG_ParGen->setGeometry(8, 70, Client_Width - 16, Client_Height - 70 - 50);
    CPG_ParGen->setWidgetResizable(true);
    CPG_ParGen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column_widget = new QWidget(CPG_ParGen);
    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(4, 4, 4, 4);
    CPG_ParGen->setWidget(column_widget);

    panels_ = {Make_Ethernet_Connection_Panel(*column_widget),
               Make_EtherCAT_Slave_Panel(*column_widget), Make_Ethernet_Panel(*column_widget),
               Make_RS232_Panel(*column_widget)};
    for (const Panel& panel : panels_) {
        panel.panel->hide();
        column->addWidget(panel.panel);
    }
    column->addStretch(1);
    Chain_Octets();

    connect(CB_EthConn_En_DHCP_Cable, &QCheckBox::toggled, this, [this] { Move_GroupBoxs(); });
    connect(CB_EthConn_En_DHCP_WiFi, &QCheckBox::toggled, this, [this] { Move_GroupBoxs(); });

    Btn_OK = Make_Dialog_Button(*this, "Btn_OK", {Client_Width - 190, Client_Height - 40, 85, 30},
                                QStyle::SP_DialogOkButton);
    Btn_Cancel =
        Make_Dialog_Button(*this, "Btn_Cancel", {Client_Width - 95, Client_Height - 40, 85, 30},
                           QStyle::SP_DialogCancelButton);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The wheel scrolls the column wherever it turns over it, also over a drop-down list.
    CPG_ParGen->viewport()->installEventFilter(this);
    for (QWidget* child : column_widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }

    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
    // Centred on the screen, not over the main window; the first field takes the keys.
    Start_Each_Showing(*this, Centred_On_Screen, E_EthConn_Device_Name);
}

QLabel* TFParGen::Row_Label(QWidget& body, const char* name, int caption) {
    QLabel* row_label = Make_Label(body, name, {});
    texted_.push_back({row_label, caption, -1});
    return row_label;
}

void TFParGen::Add_Texts(QWidget* control, int caption, int hint) {
    texted_.push_back({control, caption, hint});
}

void TFParGen::Add_Row(QGridLayout& rows, int at, const char* label_name, int caption,
                       QWidget* control, int hint) {
    rows.addWidget(Row_Label(*rows.parentWidget(), label_name, caption), at, 0);
    rows.addWidget(control, at, 1);
    Add_Texts(control, -1, hint);
}

TFParGen::Panel TFParGen::Make_Ethernet_Connection_Panel(QWidget& column) {
    const Built_Panel p = Make_Panel(column, "CP_Ethernet_Connection");
    QWidget& body = *p.rows->parentWidget();
    E_EthConn_Device_Name = Make_Edit(body, "E_EthConn_Device_Name");
    CB_EthConn_En_DHCP_Cable = Make_Check(body, "CB_EthConn_En_DHCP_Cable");
    CB_EthConn_En_DHCP_WiFi = Make_Check(body, "CB_EthConn_En_DHCP_WiFi");
    CB_EthConn_Enable_DNS = Make_Check(body, "CB_EthConn_Enable_DNS");
    Add_Row(*p.rows, 0, "L_EthConn_Device_Name", text::L_EthConn_Device_Name, E_EthConn_Device_Name,
            text::E_EthConn_Device_Name_Hint);
    p.rows->addWidget(CB_EthConn_En_DHCP_Cable, 1, 0, 1, 2);
    p.rows->addWidget(CB_EthConn_En_DHCP_WiFi, 2, 0, 1, 2);
    p.rows->addWidget(CB_EthConn_Enable_DNS, 3, 0, 1, 2);
    p.rows->addWidget(Row_Label(body, "L_EthConn_Pri_DNS", text::L_EthConn_Pri_DNS), 4, 0);
    p.rows->addWidget(Make_Octet_Row(body, Pri_DNS_Names, E_EthConn_Pri_DNS_IP), 4, 1);
    p.rows->addWidget(Row_Label(body, "L_EthConn_Sec_DNS", text::L_EthConn_Sec_DNS), 5, 0);
    p.rows->addWidget(Make_Octet_Row(body, Sec_DNS_Names, E_EthConn_Sec_DNS_IP), 5, 1);
    Add_Texts(CB_EthConn_En_DHCP_Cable, text::CB_EthConn_En_DHCP_Cable,
              text::CB_EthConn_En_DHCP_Cable_Hint);
    Add_Texts(CB_EthConn_En_DHCP_WiFi, text::CB_EthConn_En_DHCP_WiFi,
              text::CB_EthConn_En_DHCP_WiFi_Hint);
    Add_Texts(CB_EthConn_Enable_DNS, text::CB_EthConn_Enable_DNS, text::CB_EthConn_Enable_DNS_Hint);
    for (int i = 0; i < 4; ++i) {
        Add_Texts(E_EthConn_Pri_DNS_IP[i], -1, text::E_EthConn_Pri_DNS_IP1_Hint + i);
        Add_Texts(E_EthConn_Sec_DNS_IP[i], -1, text::E_EthConn_Sec_DNS_IP1_Hint + i);
    }
    return {p.panel, p.header, "1. ", text::CP_Ethernet_Connection};
}

TFParGen::Panel TFParGen::Make_EtherCAT_Slave_Panel(QWidget& column) {
    const Built_Panel p = Make_Panel(column, "CP_EtherCAT_Slave");
    QWidget& body = *p.rows->parentWidget();
    E_EtherCAT_Slave_Revision_Number = Make_Edit(body, "E_EtherCAT_Slave_Revision_Number");
    E_EtherCAT_Slave_Name = Make_Edit(body, "E_EtherCAT_Slave_Name");
    E_EtherCAT_Slave_Node_Address = Make_Edit(body, "E_EtherCAT_Slave_Node_Address");
    Add_Row(*p.rows, 0, "L_EtherCAT_Slave_Revision_Number", text::L_EtherCAT_Slave_Revision_Number,
            E_EtherCAT_Slave_Revision_Number, text::E_EtherCAT_Slave_Revision_Number_Hint);
    Add_Row(*p.rows, 1, "L_EtherCAT_Slave_Name", text::L_EtherCAT_Slave_Name, E_EtherCAT_Slave_Name,
            text::E_EtherCAT_Slave_Name_Hint);
    Add_Row(*p.rows, 2, "L_EtherCAT_Slave_Node_Address", text::L_EtherCAT_Slave_Node_Address,
            E_EtherCAT_Slave_Node_Address, text::E_EtherCAT_Slave_Node_Address_Hint);
    digit_edits_ = {E_EtherCAT_Slave_Revision_Number, E_EtherCAT_Slave_Node_Address};
    return {p.panel, p.header, "2. ", text::CP_EtherCAT_Slave};
}

TFParGen::Panel TFParGen::Make_Ethernet_Panel(QWidget& column) {
    // Made row by row so that Tab follows the rows: address, mask, the gateway's check box,
    // then its octets.
    const Built_Panel p = Make_Panel(column, "CP_Ethernet");
    QWidget& body = *p.rows->parentWidget();
    p.rows->addWidget(Row_Label(body, "L_Ethernet_IP", text::L_Ethernet_IP), 0, 0);
    p.rows->addWidget(Make_Octet_Row(body, IP_Names, E_Ethernet_IP), 0, 1);
    p.rows->addWidget(Row_Label(body, "L_Ethernet_SM", text::L_Ethernet_SM), 1, 0);
    p.rows->addWidget(Make_Octet_Row(body, SM_Names, E_Ethernet_SM), 1, 1);
    CB_Ethernet_En_GAT = Make_Check(body, "CB_Ethernet_En_GAT");
    p.rows->addWidget(CB_Ethernet_En_GAT, 2, 0);
    p.rows->addWidget(Make_Octet_Row(body, GAT_Names, E_Ethernet_GAT), 2, 1);
    Add_Texts(CB_Ethernet_En_GAT, text::CB_Ethernet_En_GAT, text::CB_Ethernet_En_GAT_Hint);
    for (int i = 0; i < 4; ++i) {
        Add_Texts(E_Ethernet_IP[i], -1, text::E_Ethernet_IP1_Hint + i);
        Add_Texts(E_Ethernet_SM[i], -1, text::E_Ethernet_SM1_Hint + i);
        Add_Texts(E_Ethernet_GAT[i], -1, text::E_Ethernet_GAT1_Hint + i);
    }
    return {p.panel, p.header, "3. ", text::CP_Ethernet};
}

TFParGen::Panel TFParGen::Make_RS232_Panel(QWidget& column) {
    const Built_Panel p = Make_Panel(column, "CP_RS232");
    QWidget& body = *p.rows->parentWidget();
    CB_RS232_Baud = Make_List(body, "CB_RS232_Baud", Baud_List);
    CB_RS232_Parity = Make_List(body, "CB_RS232_Parity", Parity_List);
    CB_RS232_Stop_Bits = Make_List(body, "CB_RS232_Stop_Bits", Stop_Bits_List);
    Add_Row(*p.rows, 0, "L_RS232_Baud", text::L_RS232_Baud, CB_RS232_Baud,
            text::CB_RS232_Baud_Hint);
    Add_Row(*p.rows, 1, "L_RS232_Parity", text::L_RS232_Parity, CB_RS232_Parity,
            text::CB_RS232_Parity_Hint);
    Add_Row(*p.rows, 2, "L_RS232_Stop_Bits", text::L_RS232_Stop_Bits, CB_RS232_Stop_Bits,
            text::CB_RS232_Stop_Bits_Hint);
    return {p.panel, p.header, "4. ", text::CP_RS232};
}

void TFParGen::Chain_Octets() {
    // The "." chains: DNS primary to secondary, IP to mask to gateway; the last octets keep
    // the focus.
    const auto chain = [this](std::initializer_list<QLineEdit* const*> rows) {
        QLineEdit* previous = nullptr;
        for (QLineEdit* const* octets : rows) {
            for (int i = 0; i < 4; ++i) {
                if (previous != nullptr) {
                    next_octet_[previous] = octets[i];
                }
                previous = octets[i];
            }
        }
        next_octet_[previous] = nullptr;
    };
    chain({E_EthConn_Pri_DNS_IP, E_EthConn_Sec_DNS_IP});
    chain({E_Ethernet_IP, E_Ethernet_SM, E_Ethernet_GAT});
}

void TFParGen::Order_TAB_Panels() {
    QWidget* previous = nullptr;
    for (const Panel& panel : panels_) {
        // Undoes the hide() from the constructor. A widget hidden explicitly stays hidden when its
        // window is shown, so without this the column would appear empty.
        panel.panel->show();
        if (previous != nullptr) {
            setTabOrder(previous, panel.panel);
        }
        previous = panel.panel;
    }
}

// Sets the enabled states from the cable DHCP box. With DHCP on, the address, mask and gateway
// controls are disabled but keep their contents, which Collect_Settings still returns, so
// switching DHCP off again brings back the same address. The DNS edits do not depend on this box.
void TFParGen::Move_GroupBoxs() {
    CB_EthConn_En_DHCP_WiFi->setEnabled(false);
    const bool dhcp = CB_EthConn_En_DHCP_Cable->isChecked();
    for (int i = 0; i < 4; ++i) {
        E_Ethernet_IP[i]->setEnabled(!dhcp);
        E_Ethernet_SM[i]->setEnabled(!dhcp);
        E_Ethernet_GAT[i]->setEnabled(!dhcp); // the DHCP switch alone, not the gateway box
    }
    CB_Ethernet_En_GAT->setEnabled(!dhcp);
}

// May run again at any time: it replaces captions and tool tips and leaves the contents of edits,
// boxes and lists alone.
void TFParGen::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[text::Caption]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[text::L_SW_Desc]));
    // Composed here, not once at creation, so that a change of language reaches them too.
    for (const Panel& panel : panels_) {
        panel.header->setText(QString::fromLatin1(panel.number) + To_Q(t[panel.text]));
    }
    for (const Texted& item : texted_) {
        if (item.caption >= 0) {
            const QString caption = To_Q(t[item.caption]);
            // Edits and lists are recorded with caption -1 and do not get here, so a check box and
            // a label are the two kinds to tell apart.
            if (auto* box = qobject_cast<QCheckBox*>(item.control)) {
                box->setText(caption);
            } else if (auto* row_label = qobject_cast<QLabel*>(item.control)) {
                row_label->setText(caption);
            }
        }
        if (item.hint >= 0) {
            item.control->setToolTip(To_Q(t[item.hint]));
        }
    }
    Btn_OK->setText(To_Q(t[text::Btn_OK]));
    Btn_OK->setToolTip(To_Q(t[text::Btn_OK_Hint]));
    Btn_Cancel->setText(To_Q(t[text::Btn_Cancel]));
    Btn_Cancel->setToolTip(To_Q(t[text::Btn_Cancel_Hint]));
}

int TFParGen::Execute() {
    const Result<ParGen_Load> loaded = Read_ParGen(state_.File_ParGen);
    if (!loaded) {
        messages_.Error(parentWidget(), loaded.error(), state_.Lang_Strings);
        return QDialog::Rejected;
    }
    loaded_ = loaded.value().Settings;
    Put_Settings(loaded_);
    Move_GroupBoxs();
    if (loaded.value().Warning) {
        // Before the user can edit: OK would replace the file's settings with these defaults.
        messages_.Warning(parentWidget(), *loaded.value().Warning, state_.Lang_Strings);
    }
    return exec();
}

void TFParGen::Put_Settings(const TParGen_Settings& s) {
    E_EthConn_Device_Name->setText(To_Q(s.Eth_Conn_Device_Name));
    CB_EthConn_En_DHCP_Cable->setChecked(s.Eth_Conn_DHCP_Cable);
    CB_EthConn_En_DHCP_WiFi->setChecked(s.Eth_Conn_DHCP_WiFi);
    CB_EthConn_Enable_DNS->setChecked(s.Eth_Conn_Enable_DNS);
    E_EtherCAT_Slave_Revision_Number->setText(To_Q(s.EtherCAT_Slave_Revision_Number));
    E_EtherCAT_Slave_Name->setText(To_Q(s.EtherCAT_Slave_Name));
    E_EtherCAT_Slave_Node_Address->setText(To_Q(s.EtherCAT_Slave_Node_Address));
    for (int i = 0; i < 4; ++i) {
        // The index binds tighter than .*, so this first picks member pointer i and then reads the
        // field of s that it points to.
        E_EthConn_Pri_DNS_IP[i]->setText(To_Q(s.*Pri_DNS_Fields[i]));
        E_EthConn_Sec_DNS_IP[i]->setText(To_Q(s.*Sec_DNS_Fields[i]));
        E_Ethernet_IP[i]->setText(To_Q(s.*IP_Fields[i]));
        E_Ethernet_SM[i]->setText(To_Q(s.*SM_Fields[i]));
        E_Ethernet_GAT[i]->setText(To_Q(s.*GAT_Fields[i]));
    }
    CB_Ethernet_En_GAT->setChecked(s.Ethernet_EN_GAT);
    Set_Index(*CB_RS232_Baud, s.RS232_BAUDRATE);
    Set_Index(*CB_RS232_Parity, s.RS232_PARITY);
    Set_Index(*CB_RS232_Stop_Bits, s.RS232_STOP_BITS);
}

// Builds a new record and leaves loaded_ as it was, so OK can be tried again after a refused check
// or a failed save. Texts are taken as typed, without trimming.
TParGen_Settings TFParGen::Collect_Settings() const {
    TParGen_Settings s = loaded_; // RS232 enable and the RS485 1 fields have no control
    s.Eth_Conn_Device_Name = From_Q(E_EthConn_Device_Name->text());
    s.Eth_Conn_DHCP_Cable = CB_EthConn_En_DHCP_Cable->isChecked();
    s.Eth_Conn_DHCP_WiFi = false; // its box is always disabled
    s.Eth_Conn_Enable_DNS = CB_EthConn_Enable_DNS->isChecked();
    s.EtherCAT_Slave_Revision_Number = From_Q(E_EtherCAT_Slave_Revision_Number->text());
    s.EtherCAT_Slave_Name = From_Q(E_EtherCAT_Slave_Name->text());
    s.EtherCAT_Slave_Node_Address = From_Q(E_EtherCAT_Slave_Node_Address->text());
    for (int i = 0; i < 4; ++i) {
        s.*Pri_DNS_Fields[i] = From_Q(E_EthConn_Pri_DNS_IP[i]->text());
        s.*Sec_DNS_Fields[i] = From_Q(E_EthConn_Sec_DNS_IP[i]->text());
        s.*IP_Fields[i] = From_Q(E_Ethernet_IP[i]->text());
        s.*SM_Fields[i] = From_Q(E_Ethernet_SM[i]->text());
        s.*GAT_Fields[i] = From_Q(E_Ethernet_GAT[i]->text());
    }
    s.Ethernet_EN_GAT = CB_Ethernet_En_GAT->isChecked();
    s.RS232_BAUDRATE = CB_RS232_Baud->currentIndex();
    s.RS232_PARITY = CB_RS232_Parity->currentIndex();
    s.RS232_STOP_BITS = CB_RS232_Stop_Bits->currentIndex();
    return s;
}

// Judges the same record that Btn_OKClick would save. The free function returns the string table
// index of a message when it refuses the settings and nothing when it accepts them. It needs the
// vellicor:: prefix, because this member hides its name.
bool TFParGen::Controllo_Dati() {
    if (const std::optional<int> message = vellicor::Controllo_Dati(Collect_Settings())) {
        messages_.Error(this, To_Q(state_.Lang_Strings[*message]));
        return false;
    }
    return true;
}

void TFParGen::Btn_OKClick() {
    if (!Controllo_Dati()) {
        return;
    }
    const Status saved = Save_ParGen_Keeping_Other_Keys(state_.File_ParGen, Collect_Settings());
    if (!saved) {
        messages_.Error(this, saved.error(), state_.Lang_Strings);
        return;
    }
    accept();
}

void TFParGen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

bool TFParGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return QDialog::event(event);
}

// Keeps the title bar within reach; it runs at each show and each activation. A dialog 700 pixels
// high, centred on a screen of 600, would start at (600 - 700) / 2 = -50 and is moved down to the
// screen's top edge, with x unchanged.
void TFParGen::FormActivate() {
    const QScreen* screen = this->screen();
    const int top = screen != nullptr ? screen->geometry().top() : 0;
    // The frame is compared, not the client area, because the title bar lies above the client
    // area. move() places the frame as well, so both sides use the same measure.
    if (frameGeometry().top() < top) {
        move(x(), top);
    }
}

// QDialog's own handler would turn Escape into reject() and drop the entries, so the key is taken
// before it gets there.
void TFParGen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Escape is not bound to Cancel
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only the sign of delta counts: a positive one scrolls up. Each event moves as many single steps
// as the user's wheel setting says, so a setting of 3 gives three steps.
void TFParGen::FormMouseWheel(int delta) {
    QScrollBar* bar = CPG_ParGen->verticalScrollBar();
    const auto step =
        delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int line = 0; line < QApplication::wheelScrollLines(); ++line) {
        bar->triggerAction(step);
    }
}

// Returns whether the edit belongs to a "." chain, not whether the focus moved. The key is
// swallowed also where the focus stays, at the end of a chain or before an octet that is disabled
// or folded away. For an edit outside the chains, such as the device name, false lets the "."
// through as text.
bool TFParGen::Octet_KeyPress(QLineEdit& edit) {
    const auto next = next_octet_.find(&edit);
    if (next == next_octet_.end()) {
        return false;
    }
    if (QLineEdit* target = next->second;
        target != nullptr && target->isEnabled() && target->isVisible()) {
        target->setFocus(Qt::TabFocusReason);
        // The next octet may stand in a row that is scrolled out of view.
        CPG_ParGen->ensureWidgetVisible(target);
    }
    return true; // "." never enters a character
}

// Sees the events of the column's widgets before they do; returning true keeps an event from its
// widget. Wheel turns, "." keys and typed characters are handled here, and the rest goes to the
// base class.
bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Mapped from global coordinates, because the watched widget can be one of many, each with
        // its own origin.
        const QPoint at = CPG_ParGen->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
        // Sideways turns and turns outside the visible part are left alone. Taking the others also
        // keeps a drop-down list from changing its selection while the user scrolls past it.
        if (wheel->angleDelta().y() != 0 && CPG_ParGen->viewport()->rect().contains(at)) {
            FormMouseWheel(wheel->angleDelta().y());
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit != nullptr && key->text() == ".") {
            // False for a digits-only edit, as it is in no chain; its "." goes on to the test
            // below and is dropped there.
            if (Octet_KeyPress(*edit)) {
                return true;
            }
        }
        // Typed text reaches a digits-only edit only as digits; pasted text is left to the
        // check on OK, which judges every text.
        if (edit != nullptr && !key->text().isEmpty() && key->text().front().isPrint() &&
            std::find(digit_edits_.begin(), digit_edits_.end(), edit) != digit_edits_.end()) {
            // Backspace and Ctrl+V bring a control character and the arrow keys no text, so the
            // condition above lets them pass and editing still works. Of typed characters, "7"
            // gets through and "a" is dropped.
            for (const QChar c : key->text()) {
                // Compared with the plain digits 0 to 9, because QChar's own digit test also
                // accepts the digits of other scripts.
                if (c < '0' || c > '9') {
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vellicor
