// The bank step of the modality window's enabling, for the banks whose payment forms are fixed:
// one table per bank from the modality code to the sub-page made active, the sub-pages shown, the
// panels shown or hidden and the exercise caption; then the assignments each bank makes for every
// code. Also the controls those steps drive that the tab table does not build (service-type groups,
// FGTS boxes, Santander's credit panels and note, Unibanco's GPS code, Citibank's branch).
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include <optional>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"

using modalidade::TPagina;
using namespace U_NORIX;

namespace {

// Captions and option texts in the tables are UTF-8 literals with accents, so they must pass
// through here. QLatin1String, used in this code for plain ASCII names and codes, would turn
// "Exercício" into garbled characters.
QString U8(const char* s)
{
    return QString::fromUtf8(s);
}

// An invalid or null result of a search counts as no choice, and the callers then leave the
// record's field as it was.
bool Escolhido(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

// The panel columns of the tables. A row's state string has one character per column in this
// order (blanks only group them): S shows the panel, H hides it, - leaves it as it was.
//   payee, payee data | FGTS | exercise, instalment, gross revenue, other entities, state
//   registration, active debt, tax service type | fee, payment code, reference | account type,
//   clearing house, credit service type | tax document type
enum TColuna { Fav, Dados, Fgts, Ex, In, GR, OE, SR, AD, TS, Fee, PC, Ref, AT, CH, ST, TD, Colunas };

// Bits are joined with | in a row's Extras and tested one by one in PassoBanco after the state
// string has been applied. A bit can therefore settle what the string left open: the ComFgts rows
// carry - in the FGTS column because the panel depends on the record, not on the code alone.
enum TExtra : unsigned {
    Grade = 1u << 0,          // the barcode field grid rebuilt last
    Barras = 1u << 1,         // the collection page takes a barcode
    ComFgts = 1u << 2,        // with PAGAMENTO_FGTS = 1 the tax page and its FGTS panel too; else purpose "98"
    Finalidade98 = 1u << 3,   // FINALIDADE_DOC := "98"
    RefLiga = 1u << 4,        // the tax reference label and edit enabled
    RefDesliga = 1u << 5,     // ... disabled
    PixChave = 1u << 6,       // PIX to a key: type and key editable, QR code not
    PixQr = 1u << 7,          // PIX by QR code: the reverse
    Pagador = 1u << 8,        // Itaú's payer panel, for "30" and "31" only
    LegendaT = 1u << 9,       // Santander: the active page takes the payment form's text
    LegendaPT = 1u << 10,     // ... behind "Tributos e Impostos SEM código de barras - "
    MantemCredito = 1u << 11, // the credit page's tab left as it was
};

// One row answers for a group of payment codes that need the same screen. PassoBanco looks for the
// row whose Codigos holds the code and applies its members in a fixed order: active page, tabs,
// panels, then the extras.
struct TLinha {
    std::initializer_list<const char*> Codigos;
    std::optional<TPagina> Ativa;
    // Tabs of the bank's pages that are not listed here get hidden, so the page in Ativa has to be
    // listed too. MantemCredito and ComFgts are the two exceptions.
    std::initializer_list<TPagina> Mostradas;
    // Seventeen marks are expected, one per TColuna value. Banco do Brasil's "16" has "HH H
    // SHHSHHH --- --- -": payee, payee data and FGTS hidden, exercise shown, instalment and gross
    // revenue hidden, other entities shown, the next three hidden, and the last seven left alone.
    // A new column has to be added to every string at the same position.
    const char* Estados;
    const char* Exercicio;   // null: the caption is left
    unsigned Extras;
};

// PassoBanco picks one of these by bank number and layout, then searches Linhas for the code. A
// bank without an entry for the current layout is not handled here, and PassoBanco answers false.
struct TPassoBanco {
    int Banco;
    // QualquerLeiaute accepts the bank in any layout. Cnab240 limits the entry to records whose
    // leiaute_pagfor is "CNAB 240", as Bradesco's does.
    int Leiaute;
    // Tail of the control names on that bank's tab: "pnlParcelaTributo" with "Unb" gives
    // "pnlParcelaTributoUnb". It has to match the names given when the controls are created, since
    // they are found by name alone.
    const char* Sufixo;
    std::initializer_list<TLinha> Linhas;
};

constexpr auto CC = TPagina::Credito;
constexpr auto Bol = TPagina::Boleto;
constexpr auto Trib = TPagina::Tributo;
constexpr auto Ipva = TPagina::Ipva;
constexpr auto Cod = TPagina::Barras;
constexpr auto Pix = TPagina::Pix;

// These captions tell the user which digits the exercise takes, a full date or month and year. The
// first pair also serves the Itaú and Bradesco rows, and the quoted pair serves Santander and
// Real, so an edit to one text shows on more than one bank's page.
const char* const DiaBB = "Exercício (DDMMAAAA)";
const char* const MesBB = "Exercício (MMAAAA)";
const char* const Dia = "Exercício (\"DDMMAAAA\")";
const char* const Mes = "Exercício (\"MMAAAA\")";

//                                                      FD G EIGOSAT FPR ACS T
const TPassoBanco Passos[] = {
    {1, modalidade::QualquerLeiaute, "BB",
     {{{"01", "02", "03", "04", "05", "10"}, CC, {CC},  "SS - ------- --- --- -", nullptr, 0},
      {{"30", "31"}, Bol, {Bol},                        "SS - ------- --- --- -", nullptr, Grade},
      {{"11"}, Bol, {Bol},                              "SH - HHHHHHH --- --- -", nullptr, ComFgts | Grade},
      {{"16"}, Trib, {Trib},                            "HH H SHHSHHH --- --- -", DiaBB, 0},
      {{"17"}, Trib, {Trib},                            "HH H SHHSHHH --- --- -", MesBB, 0},
      {{"18"}, Trib, {Trib},                            "HH H SHSSHHH --- --- -", MesBB, 0},
      {{"21"}, Trib, {Trib},                            "HH H SHHHSHH --- --- -", "Exercício (MMAAAA) / N° Parcela", 0},
      {{"22", "23", "24"}, Trib, {Trib},                "HH H SSHSSSH --- --- -", MesBB, 0}}},
    {33, modalidade::QualquerLeiaute, "Santander",
     {{{"01", "05", "10"}, CC, {CC},                    "SS H ------- --- HHS -", nullptr, LegendaT},
      {{"03"}, CC, {CC},                                "SS H ------- --- SSS -", nullptr, LegendaT},
      {{"20", "35"}, CC, {CC},                          "SS - ------- --- HHS -", nullptr, LegendaT},
      {{"11"}, Cod, {Cod},                              "SS - ------- --- --- -", nullptr, Barras | Finalidade98 | Grade | LegendaT},
      {{"16"}, Trib, {Trib},                            "HH H SHHSHHS --- --- -", Dia, RefLiga | LegendaPT},
      {{"17"}, Trib, {Trib},                            "HH H SHHSHHS --- --- -", Mes, RefDesliga | LegendaPT},
      {{"18"}, Trib, {Trib},                            "HH H SHSSHHS --- --- -", Dia, LegendaPT},
      {{"22", "23", "24"}, Trib, {Trib},                "HH H SSHHSSS --- --- -", Mes, LegendaPT},
      {{"25", "26", "27"}, Ipva, {Ipva},                "HH - ------- --- --- -", nullptr, LegendaPT},
      {{"30", "31"}, Bol, {Bol},                        "SS - ------- --- --- -", nullptr, Grade | LegendaT}}},
    {341, modalidade::QualquerLeiaute, "Itau",
     {{{"01", "02", "03", "05", "06", "07", "10", "41", "43", "60"}, CC, {CC},
                                                        "SS - ------- --- --- -", nullptr, 0},
      {{"13", "19", "28", "30", "31"}, Bol, {Bol},      "SS - ------- --- --- -", nullptr, Pagador | Grade},
      {{"16"}, Trib, {Trib},                            "SH - SHHSHHS HSS --- -", DiaBB, MantemCredito},
      {{"17"}, Trib, {Trib},                            "SH - SHHSHHS HHH --- -", MesBB, MantemCredito},
      {{"18"}, Trib, {Trib},                            "SH - SHSSHHS HHH --- -", DiaBB, MantemCredito},
      {{"22"}, Trib, {Trib},                            "SH - SSHHSSS SHH --- -", MesBB, MantemCredito},
      {{"25", "27"}, Ipva, {Ipva},                      "SH - ------- --- --- -", nullptr, 0},
      {{"45"}, Pix, {Pix},                              "-- - ------- --- --- -", nullptr, PixChave | MantemCredito},
      {{"47"}, Pix, {Pix},                              "-- - ------- --- --- -", nullptr, PixQr | MantemCredito}}},
    {356, modalidade::QualquerLeiaute, "Real",
     {{{"01", "02", "03", "10"}, CC, {CC},              "SS H H------ --- --- -", nullptr, 0},
      {{"20", "41", "43"}, CC, {CC},                    "SS - ------- --- --- -", nullptr, 0},
      {{"11"}, Bol, {Bol},                              "SH - HHHHHHH --- --- -", nullptr, ComFgts | Grade},
      {{"16"}, Trib, {Trib},                            "HH H SHHSHHS --- --- -", Dia, RefLiga},
      {{"17"}, Trib, {Trib},                            "HH H SHHSHHS --- --- -", Mes, RefDesliga},
      {{"18"}, Trib, {Trib},                            "HH H SHSSHHS --- --- -", Dia, 0},
      {{"19"}, Trib, {Trib},                            "HH H HHHHHHS --- --- -", nullptr, 0},
      {{"22", "23", "24"}, Trib, {Trib},                "HH H SSHHSSS --- --- -", Mes, 0},
      {{"25", "26", "27"}, Ipva, {Ipva},                "HH - ------- --- --- -", nullptr, 0},
      {{"30", "31"}, Bol, {Bol},                        "SS - ------- --- --- -", nullptr, Grade}}},
    {409, modalidade::QualquerLeiaute, "Unb",
     {{{"01", "02", "03", "04"}, CC, {CC},              "SS - ------- --- --- -", nullptr, 0},
      {{"30", "31"}, Bol, {Bol},                        "SS - ------- --- --- -", nullptr, Grade},
      {{"05"}, Trib, {Trib},                            "SH H SHSSHHS --- --- H", "Exercício (AAAAMMDD)", RefDesliga},
      {{"06"}, Trib, {Trib},                            "SH H SHHSHHS --- --- H", "Exercício (AAAAMMDD)", RefLiga},
      {{"07"}, Trib, {Trib},                            "SH H SHHSHHS --- --- S", "Exercício (AAAAMM)", RefLiga}}},
    {237, modalidade::Cnab240, "Bradesco",
     {{{"01", "02", "03", "04", "05", "10", "41", "43"}, CC, {CC},
                                                        "SS - ------- --- --- -", nullptr, 0},
      {{"11"}, Cod, {Cod},                              "SS - ------- --- --- -", nullptr, Barras},
      {{"19", "30", "31"}, Bol, {Bol},                  "SS - ------- --- --- -", nullptr, Grade},
      {{"16"}, Trib, {Trib},                            "SH - SHHSHHS HSS --- -", DiaBB, 0},
      {{"17"}, Trib, {Trib},                            "SH - SHHSHHS HHH --- -", MesBB, 0},
      {{"18"}, Trib, {Trib},                            "SH - SHSSHHS HHH --- -", DiaBB, 0},
      {{"22"}, Trib, {Trib},                            "SH - SSHHSSS SHH --- -", MesBB, 0},
      {{"25", "27"}, Ipva, {Ipva},                      "SH - ------- --- --- -", nullptr, 0},
      {{"45"}, Pix, {Pix},                              "-- - ------- --- --- -", nullptr, PixChave},
      {{"47"}, Pix, {Pix},                              "-- - ------- --- --- -", nullptr, PixQr}}},
    {745, modalidade::QualquerLeiaute, "Ctb",
     {{{"071", "072", "073", "083"}, CC, {CC},          "SS - ------- --- --- -", nullptr, 0},
      {{"081"}, Bol, {Bol},                             "SS - ------- --- --- -", nullptr, Grade}}},
};

// The control of a column on the tab of `sufixo` (the reference is a panel on Itaú and Bradesco only).
QString NomeColuna(TColuna c, const QString& s)
{
    // Real's exercise panel carries no suffix, unlike its other panels. The same exception returns
    // in PassoBanco for the exercise label and for the reference edit and label.
    const bool real = s == QLatin1String("Real");
    switch (c) {
    case Fgts: return QStringLiteral("pnlFGTS") + s;
    case Ex: return real ? QStringLiteral("pnlDataExercicio") : QStringLiteral("pnlDataExercicio") + s;
    case In: return QStringLiteral("pnlParcelaTributo") + s;
    case GR: return QStringLiteral("pnlReceitaTributo") + s;
    case OE: return QStringLiteral("pnlValorOutrasEntidades") + s;
    case SR: return QStringLiteral("pnlIeTributo") + s;
    case AD: return QStringLiteral("pnlDividaAtivaTributo") + s;
    case TS: return QStringLiteral("pnlTipoServicoTributo") + s;
    case Fee: return QStringLiteral("pnlHonorario") + s;
    // Itaú's payment code panel has no suffix; CriaControlesHabilitacao creates it under this very
    // name, so the two places must change together.
    case PC: return s == QLatin1String("Itau") ? QStringLiteral("pnlCodigoPagamento") : QStringLiteral("pnlCodigoPagamento") + s;
    case Ref: return QStringLiteral("pnlNumReferencia") + s;
    case AT: return QStringLiteral("pnlTipoConta") + s;
    case CH: return QStringLiteral("pnlCamaraCompensacao") + s;
    case ST: return QStringLiteral("pnlTipoServico") + s;
    case TD: return QStringLiteral("pnlTipoDocumentoTrib") + s;
    // Fav and Dados end here with an empty name, because PassoBanco reaches those two panels
    // through the bank's tab object and not by name.
    default: return {};
    }
}

// Codes are compared as whole text, so leading zeros count: "01" matches "01" but not "1", and
// Citibank's "071" needs all three digits. An empty code matches none of the lists in the tables.
bool Em(const QString& codigo, std::initializer_list<const char*> codigos)
{
    for (const char* c : codigos)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// The service-type groups whose options are enabled one by one: option values and the codes each
// option is for.
struct TOpcao {
    const char* Legenda;
    // Text stored in FINALIDADE_DOC when the option is chosen.
    const char* Valor;
    // Read by FechamentoBanco, which enables the option if the current code is in this list. It
    // has no part in building the group.
    std::initializer_list<const char*> Codigos;
};
// The row's position is the button's index: grupoOpcoes adds the options in this order and
// FechamentoBanco walks the same table to enable them. With code "05" buttons 0, 2 and 5 come on
// (Dividendos, Fornecedores, Fundos De Investimentos) and the other five go off.
const TOpcao ServicoItau[] = {
    {"Dividendos", "10", {"01", "02", "03", "05", "10", "41"}},
    {"Debêntures ", "15", {"01", "02", "03", "10", "41"}},
    {"Fornecedores", "20", {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"}},
    {"Tributos", "22", {"16", "17", "18", "19", "21", "22", "25", "27", "28", "29"}},
    {"Salários", "30", {"01", "02", "03", "10", "41", "60"}},
    {"Fundos De Investimentos", "40", {"01", "02", "03", "05", "10", "41"}},
    {"Sinistros De Seguros", "50", {"01", "02", "03", "10", "41"}},
    {"Despesas Viajante Em Trânsito", "60", {"01", "02", "03", "10", "41"}},
};
// Same pairing of row and button as in ServicoItau. The PIX codes "45" and "47" are in none of
// these lists, so all eight options are disabled for them; PassoBanco itself writes the purpose
// "01" in that case.
const TOpcao ServicoBradesco[] = {
    {" Crédito em Conta", "01", {"01", "02", "03", "05", "10", "41"}},
    {"Pagamento de Aluguel/Condomínio", "02", {"01", "02", "03", "10", "41"}},
    {"Pagamento de Duplicata/Títulos", "03", {"01", "02", "03", "05", "10", "30", "31", "41", "43"}},
    {"Pagamento de Dividendos", "04", {"16", "17", "18", "19", "21", "22", "25", "27"}},
    {"Pagamento de Mensalidade Escolar", "05", {"01", "02", "03", "04", "10", "41"}},
    {"Pagamento de Salários", "06", {"01", "02", "03", "05", "10", "41"}},
    {"Pagamento a Fornecedores", "07", {"01", "02", "03", "10", "41"}},
    {"Operações de Câmbios/Fundos/Bolsa de Valores", "08", {"01", "02", "03", "10", "41"}},
};
// For the boleto page. Code "30" enables the first two options, while "19" leaves Tributos alone
// enabled.
const TOpcao ServicoDupItau[] = {
    {"Pagamento Fornecedores", "20", {"13", "30", "31"}},
    {"Pagamentos Diversos", "98", {"13", "30", "31"}},
    {"Tributos", "22", {"19", "28"}},
};
// Kept apart from Itaú's table because the first option differs: here code "13" is not among its
// codes.
const TOpcao ServicoDupBradesco[] = {
    {"Pagamento Fornecedores", "20", {"30", "31"}},
    {"Pagamentos Diversos", "98", {"13", "30", "31"}},
    {"Tributos", "22", {"19", "28"}},
};

} // namespace

// Builds a radio group bound to a field of the record. Option texts and stored values go into two
// parallel lists, so the button at index i stores value i; FechamentoBanco also addresses some of
// these groups by index, which makes the order of opcoes part of the contract.
ui::TDBRadioGroup* TF_Titulo_Pagar_Detalhe_Modalidade::CriaGrupo(ui::TWinControl* pai, const QString& nome,
                                                               const QString& legenda, const char* campo,
                                                               std::initializer_list<std::pair<const char*, const char*>> opcoes,
                                                               int left, int top, int width, int colunas)
{
    auto* g = CriaComponente<ui::TDBRadioGroup>(this, pai, nome);
    g->SetCaption(legenda);
    g->SetColumns(colunas);
    QStringList itens, valores;
    for (const auto& [l, v] : opcoes)
        itens << U8(l), valores << U8(v);
    g->Items()->Assign(itens);
    g->Values()->Assign(valores);
    // The height allows 22 pixels for the frame and 20 for each row of buttons, with the number of
    // rows rounded up. Four options in four columns give (4 + 3) / 4 = 1 row and 42 pixels; four
    // in one column give 4 rows and 102.
    g->SetBounds(left, top, width, 22 + 20 * ((int(itens.size()) + colunas - 1) / colunas));
    g->SetDataSource(fonte_);
    g->SetDataField(QLatin1String(campo));
    return g;
}

// Adds controls to pages that must already exist, since it finds them by name and uses several
// results without a test, such as Unibanco's revenue code edit. It must also run before
// FechamentoBanco, which takes the panels made here as present. The search handlers read
// SQL_TipoDocUnb and SQL_FilialCitiBank at the moment of the click, so CriaListasFixas has to have
// filled them by then, not necessarily before this method.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaControlesHabilitacao()
{
    const auto pagina = [this](const char* nome) { return Find<ui::TTabSheet>(QLatin1String(nome)); };
    // Counterpart of CriaGrupo for the TOpcao tables, with the field fixed to FINALIDADE_DOC. It
    // keeps the table's order, on which the enabling by index in FechamentoBanco depends.
    const auto grupoOpcoes = [this](ui::TWinControl* pai, const char* nome, const char* legenda, const TOpcao* ini,
                                    const TOpcao* fim, int left, int top, int width, int colunas) {
        std::vector<std::pair<const char*, const char*>> v;
        for (const TOpcao* o = ini; o != fim; ++o)
            v.emplace_back(o->Legenda, o->Valor);
        auto* g = CriaComponente<ui::TDBRadioGroup>(this, pai, QLatin1String(nome));
        g->SetCaption(U8(legenda));
        g->SetColumns(colunas);
        for (const auto& [l, val] : v) {
            g->Items()->Add(U8(l));
            g->Values()->Add(U8(val));
        }
        // Same row arithmetic as in CriaGrupo: Itaú's eight options in two columns take 4 rows and
        // 102 pixels, Bradesco's eight in one column take 8 rows and 182.
        g->SetBounds(left, top, width, 22 + 20 * ((int(v.size()) + colunas - 1) / colunas));
        g->SetDataSource(fonte_);
        g->SetDataField(QStringLiteral("FINALIDADE_DOC"));
        return g;
    };
    // A box of the FGTS collections: the enabling follows what the user ticks.
    const auto caixaFgts = [this](ui::TWinControl* pai, const char* nome, int left, int top) {
        auto* c = CriaComponente<ui::TDBCheckBox>(this, pai, QLatin1String(nome));
        c->SetCaption(QStringLiteral("Pagamento de FGTS"));
        c->SetBounds(left, top, 160, 17);
        // The two stored values must remain the numbers 1 and 0, because CaixaFgtsClick compares
        // the field with them and PassoBanco tests it against 1.
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(fonte_);
        c->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
        // The box passes itself to the handler, so one method serves both the Banco do Brasil and
        // the Real box.
        c->OnClick = [this, c](core::TObject*) { CaixaFgtsClick(c); };
        return c;
    };
    // Shared by the boleto pages of Banco do Brasil and Real. The "98" in it is the value
    // PassoBanco writes for code "11" when the FGTS box is not ticked, so that choice shows up as
    // a selected option.
    const QList<std::pair<const char*, const char*>> servicoDupBB{
        {"Consulta de Tributos a pagar", "14"}, {"Pagamento de Contas, Tributos e Impostos", "22"},
        {"Pagamento Benefícios", "90"}, {"Pagamentos Diversos", "98"}};

    // Banco do Brasil.
    auto* servBB = CriaPainel(this, pagina("TabCreditoCCBB"), QStringLiteral("pnlTipoServPagBB"), ui::alNone, 48);
    // The group sits in a panel of its own because FechamentoBanco uses both levels: code "04"
    // hides the whole panel, while "05" only disables the button inside it.
    servBB->SetBounds(530, 44, 230, 48);
    CriaGrupo(servBB, QStringLiteral("rgTipoServicoBB"), QStringLiteral(" Tipo de Serviço "), "FINALIDADE_DOC",
              {{"Pagamento Fornecedor", "20"}}, 2, 2, 220, 1);
    // The boleto pages' service types, as wide as their longest option, above "Valor Documento".
    const auto servicoDup = [&](const char* nomePagina, const char* nome) {
        // The height is set to 88 after creation, replacing the 102 that CriaGrupo works out for
        // four rows. The group then ends at 4 + 88 = 92, clear of the FGTS box placed at 114.
        CriaGrupo(pagina(nomePagina), QLatin1String(nome), QStringLiteral(" Tipo de Serviço "), "FINALIDADE_DOC",
                  {servicoDupBB[0], servicoDupBB[1], servicoDupBB[2], servicoDupBB[3]}, 520, 4, 264, 1)
            ->SetHeight(88);
    };
    // The FGTS box beside "Valor Documento", clear of the code reader's light.
    servicoDup("TabDupBancariaBB", "rgTipoServicoDupBB");
    caixaFgts(pagina("TabDupBancariaBB"), "ckPagFGTSBB", 600, 114);

    // Banco Real.
    servicoDup("TabDupBancariaReal", "rgTipoServicoDupReal");
    caixaFgts(pagina("TabDupBancariaReal"), "ckPagFGTSReal", 600, 114);
    // Instalment of the vehicle tax page, which FechamentoBanco hides for code "27".
    auto* parcela = CriaPainel(this, pagina("TabIpvaReal"), QStringLiteral("pnlParcelaIpvaReal"), ui::alNone, 44);
    parcela->SetBounds(4, 64, 200, 44);
    CriaCampoRotulado<ui::TDBEdit>(this, parcela, QStringLiteral("dbeParcelaIpvaReal"), QStringLiteral("Parcela"), fonte_,
                                  QStringLiteral("NUMERO_PARCELA_NOTIFICACAO"), 4, 20, 60);

    // Santander: account type, clearing house and service type of the credit page, and the title's note.
    ui::TTabSheet* ccSantander = pagina("TabCreditoCCSantander");
    // These three panels carry the names NomeColuna builds for the account type, clearing house
    // and service type columns, so Santander's rows can show or hide them. Code "03" shows all
    // three; the bank's other credit codes show the service type alone.
    auto* tipoConta = CriaPainel(this, ccSantander, QStringLiteral("pnlTipoContaSantander"), ui::alNone, 50);
    tipoConta->SetBounds(296, 40, 228, 52);
    // The account type group already exists on its own. Moving it into the panel makes it appear
    // and vanish with the panel; if it is not found, the panel merely stays empty.
    if (auto* rg = Find<ui::TDBRadioGroup>(QStringLiteral("rgTipoContaSantander"))) {
        rg->SetParent(tipoConta);
        rg->SetBounds(2, 2, 220, 46);
    }
    auto* camara = CriaPainel(this, ccSantander, QStringLiteral("pnlCamaraCompensacaoSantander"), ui::alNone, 50);
    camara->SetBounds(4, 96, 420, 50);
    CriaGrupo(camara, QStringLiteral("rgCamaraCompensacaoSantander"), QStringLiteral(" Câmara de Compensação "),
              "CODIGO_COMPENSACAO", {{"TED CIP", "018"}, {"TED STR", "810"}, {"DOC", "700"}, {"TED CIP ou STR", "888"}}, 2, 2,
              410, 4);
    auto* servico = CriaPainel(this, ccSantander, QStringLiteral("pnlTipoServicoSantander"), ui::alNone, 50);
    servico->SetBounds(430, 96, 200, 50);
    CriaCampoRotulado<ui::TDBEdit>(this, servico, QStringLiteral("dbeTipoServicoSantander"), QStringLiteral("Tipo de Serviço"),
                                  fonte_, QStringLiteral("FINALIDADE_DOC"), 4, 20, 60);
    // Placed on the bank's own tab and not on one of its sub-pages, so the note stays in view
    // whichever sub-page is active.
    pnlObservacao = CriaPainel(this, TabSantander, QStringLiteral("pnlObservacao"), ui::alBottom, 60);
    pnlObservacao->SetCaption(QString());
    CriaLabel(this, pnlObservacao, QStringLiteral("lblObservacao"), QStringLiteral("Observação"), 6, 2);
    memoObservacao = CriaComponente<ui::TMemo>(this, pnlObservacao, QStringLiteral("memoObservacao"));
    memoObservacao->SetBounds(6, 18, 760, 38);
    // The text belongs to the title, not to this record. FechamentoBanco loads it from
    // OBSERVACAO_PAGFOR, and nothing typed here would be stored.
    memoObservacao->SetReadOnly(true);
    // Stays hidden until FechamentoBanco has run for Santander and filled the memo.
    pnlObservacao->SetVisible(false);

    // Itaú and Bradesco CNAB 240: the service types of the credit and boleto pages.
    grupoOpcoes(pagina("TabCreditoCCItau"), "rgTipoServicoItau", " Tipo de Serviço ", std::begin(ServicoItau),
                std::end(ServicoItau), 530, 4, 250, 2);
    grupoOpcoes(pagina("TabDupBancariaItau"), "rgTipoServicoDupItau", " Tipo de Serviço ", std::begin(ServicoDupItau),
                std::end(ServicoDupItau), 610, 60, 170, 1);
    // Below the account type, which its longest option would otherwise cover.
    grupoOpcoes(pagina("TabCreditoCCBradesco"), "rgTipoServicoBradesco", " Tipo de Serviço ", std::begin(ServicoBradesco),
                std::end(ServicoBradesco), 490, 96, 292, 1);
    grupoOpcoes(pagina("TabDupBancariaBradesco"), "rgTipoServicoDupBradesco", " Tipo de Serviço ",
                std::begin(ServicoDupBradesco), std::end(ServicoDupBradesco), 610, 44, 170, 1);

    // Unibanco: clearing and service type of the credit page; the GPS code and its document type.
    ui::TTabSheet* ccUnb = pagina("TabCreditoCCUnb");
    // FechamentoBanco reaches the third option, "TED Especial", by index 2, so a new option goes
    // after it or the index changes too.
    CriaGrupo(ccUnb, QStringLiteral("rgCamaraCompensacaoUnb"), QStringLiteral(" Câmara de Compensação "), "CODIGO_COMPENSACAO",
              {{"DOC", "5"}, {"TED", "7"}, {"TED Especial", "8"}}, 8, 96, 300, 3);
    // The order is relied on: FechamentoBanco treats indexes 0 to 3 as one set and 4 and 5 as
    // another, each enabled by different codes.
    CriaGrupo(ccUnb, QStringLiteral("rgTipoServicoUnb"), QStringLiteral(" Tipo de Serviço "), "FINALIDADE_DOC",
              {{"Pagamento Salários", "1"}, {"Pagamento de Fornecedores", "2"}, {"Pagamento de Terceiros", "3"},
               {"Seviços", "4"}, {"Ordem de Pagamento", "7"}, {"Cheque Administrativo", "8"}},
              320, 96, 440, 3);
    ui::TTabSheet* tribUnb = pagina("TabTributoUnb");
    auto* receita = Find<ui::TDBEdit>(QStringLiteral("dbeTributo_CODIGO_RECEITA_TRIBUTOUnb"));
    // Created one pixel to the right of the revenue code edit, from that edit's actual position,
    // so it follows if the tab table moves the edit.
    psqCodPagGPSUnb = CriaBotaoPesquisa(this, tribUnb, QStringLiteral("psqCodPagGPSUnb"), receita->Left() + receita->Width() + 1,
                                        receita->Top());
    // Both Unibanco searches use the same list and differ in the number passed: 1 is the position
    // of "Código" in its SELECT, 3 that of "Tipo documento". Reordering the columns in
    // CriaListasFixas would put the wrong value in the record.
    psqCodPagGPSUnb->OnClick = [this, receita](core::TObject*) {
        if (receita->CanFocus())
            receita->SetFocus();
        const QVariant v = PesquisaGlobal(SQL_TipoDocUnb, 1, false);
        // A row may be picked while the record is merely being viewed. Without the editing test
        // the assignment would be tried on a record that is not open for change.
        if (Escolhido(v) && Editando())
            Campo("CODIGO_RECEITA_TRIBUTO")->SetAsString(v.toString());
    };
    // The key follows the button's visibility. FechamentoBanco shows the button for code "07"
    // alone, so with "05" or "06" F3 does not open the GPS list even though the edit is the same.
    receita->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3 && psqCodPagGPSUnb->Visible())
            psqCodPagGPSUnb->Click();
    };
    // Named after the last column of the state strings, tax document type. Among Unibanco's tax
    // codes "07" shows it and "05" and "06" hide it; the credit and boleto rows leave it alone.
    auto* tipoDoc = CriaPainel(this, tribUnb, QStringLiteral("pnlTipoDocumentoTribUnb"), ui::alNone, 44);
    tipoDoc->SetBounds(4, 272, 220, 44);
    auto* dbeTipoDoc = CriaCampoRotulado<ui::TDBEdit>(this, tipoDoc, QStringLiteral("dbeTipoDocUnb"),
                                                     QStringLiteral("Tipo Documento"), fonte_,
                                                     QStringLiteral("TIPO_DOCUMENTO"), 4, 20, 40);
    auto* psqTipoDoc = CriaBotaoPesquisa(this, tipoDoc, QStringLiteral("psqTipoDocUnb"), 45, 20);
    psqTipoDoc->OnClick = [this, dbeTipoDoc](core::TObject*) {
        if (dbeTipoDoc->CanFocus())
            dbeTipoDoc->SetFocus();
        const QVariant v = PesquisaGlobal(SQL_TipoDocUnb, 3, false);
        if (Escolhido(v) && Editando())
            Campo("TIPO_DOCUMENTO")->SetAsString(v.toString());
    };
    dbeTipoDoc->OnKeyDown = [psqTipoDoc](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3 && psqTipoDoc->Visible())
            psqTipoDoc->Click();
    };

    // The payment code of the tax pages of Itaú and Bradesco CNAB 240, and of HSBC's federal taxes.
    for (const auto& [paginaTributo, painel, edit, botao, descricao] :
         {std::tuple{"TabTributoItau", "pnlCodigoPagamento", "dbtCodigoPagamentoItau", "psqCodigoPagamentoItau",
                     "lblCodigoPagamentoItau"},
          {"TabTributoBradesco", "pnlCodigoPagamentoBradesco", "dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco",
           "DBText22"}}) {
        // The panel names in the list above must equal what NomeColuna returns for the payment
        // code column. A mismatch raises no error: PassoBanco skips a control it cannot find, and
        // the panel would just stop following the code.
        auto* pc = CriaPainel(this, pagina(paginaTributo), QLatin1String(painel), ui::alNone, 44);
        pc->SetBounds(384, 228, 376, 42);   // beside the reference, the last of the tax panels
        CriaCodigoPagamento(pc, QLatin1String(edit), QLatin1String(botao), QLatin1String(descricao), false);
    }
    // Starts hidden and is not reached by the state strings, as no entry of Passos has the suffix
    // HSBC.
    pnlCodigoPagamentoHSBC = CriaPainel(this, TabSheet1, QStringLiteral("pnlCodigoPagamentoHSBC"), ui::alNone, 44);
    pnlCodigoPagamentoHSBC->SetBounds(4, 150, 380, 44);
    CriaCodigoPagamento(pnlCodigoPagamentoHSBC, QStringLiteral("DBEdit11"), QStringLiteral("SpeedButton9"),
                        QStringLiteral("DBText4"), true);
    pnlCodigoPagamentoHSBC->SetVisible(false);

    // Citibank: the branch where an administrative cheque is issued.
    auto* filial = CriaPainel(this, pagina("TabCreditoCCCtb"), QStringLiteral("pnlFilialCCCtb"), ui::alNone, 46);
    filial->SetBounds(4, 96, 400, 46);
    auto* dbeFilial = CriaCampoRotulado<ui::TDBEdit>(this, filial, QStringLiteral("dbeFilialCitiBank"), QStringLiteral("Filial"),
                                                    fonte_, QStringLiteral("CODIGO_FILIAL"), 4, 20, 50);
    auto* psqFilial = CriaBotaoPesquisa(this, filial, QStringLiteral("psqFilialCitiBank"), 55, 20);
    lblFilialCitiBank = CriaLabel(this, filial, QStringLiteral("lblFilialCitiBank"), QString(), 82, 23);
    // The click writes the code but does not update the name beside it. Focus is put on the edit
    // first, and leaving that edit runs dbeFilialCitiBankExit, which looks the name up.
    psqFilial->OnClick = [this, dbeFilial](core::TObject*) {
        if (dbeFilial->CanFocus())
            dbeFilial->SetFocus();
        const QVariant v = PesquisaGlobal(SQL_FilialCitiBank, 1, false);
        if (Escolhido(v) && Editando())
            Campo("CODIGO_FILIAL")->SetAsString(v.toString());
    };
    dbeFilial->OnKeyDown = ui::ClickOnF3(psqFilial);
    dbeFilial->OnExit = [this](core::TObject*) { dbeFilialCitiBankExit(); };
}

// Builds the caption, code edit, search button and description shown on three tax pages, all over
// the same fields of the record. Both ways of entering a code, typing or searching, end in
// CodigoPagamentoExit, which fills the id and the description. The hsbc flag changes the caption
// and the condition for F3.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaCodigoPagamento(ui::TWinControl* pai, const QString& edit, const QString& botao,
                                                             const QString& descricao, bool hsbc, const QString& rotulo)
{
    // With no name given, the caption is called "Lb_" plus the edit's name. That is the name the
    // liga helpers look for, so the caption is greyed together with its edit.
    CriaLabel(this, pai, rotulo.isEmpty() ? QStringLiteral("Lb_") + edit : rotulo,
              hsbc ? QStringLiteral("Código Pagamento INSS") : QStringLiteral("Código Pagamento"), 4, 4);
    auto* e = CriaDBEdit(this, pai, edit, fonte_, QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"), 4, 20, 60);
    e->SetCharCase(ui::ecUpperCase);
    auto* b = CriaBotaoPesquisa(this, pai, botao, 65, 20);
    auto* d = CriaComponente<ui::TDBText>(this, pai, descricao);
    d->SetBounds(92, 23, 280, 17);
    d->SetDataSource(fonte_);
    d->SetDataField(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"));
    e->OnExit = [this, hsbc](core::TObject*) { CodigoPagamentoExit(hsbc); };
    b->OnClick = [this, e, hsbc](core::TObject*) {
        if (e->CanFocus())
            e->SetFocus();
        // This SQL has a :WordSearch parameter for the text the user searches by, and the last
        // argument is true here; the searches over the fixed lists have no such parameter and pass
        // false.
        const QVariant v = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #6018 */ codigo "Código", substr(descricao,1,250) "Descrição"
FROM NORIX_RH.PARAMETRO_PAGAMENTO_INSS WHERE
UPPER(descricao) Like :WordSearch)"),
                                          1, true);
        if (!Escolhido(v) || !Editando())
            return;
        Campo("CODIGO_PARAMETRO_PAG_INSS")->SetAsFloat(v.toDouble());
        // Run at once so the id and description match the chosen code without waiting for the user
        // to leave the edit.
        CodigoPagamentoExit(hsbc);
    };
    // On HSBC the key calls the button's click whatever the button's state. On Itaú and Bradesco
    // it needs the button both enabled and visible.
    e->OnKeyDown = [b, hsbc](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3 && (hsbc || (b->Enabled() && b->Visible())))
            b->Click();
    };
}

// Resolves the typed code to the id and description of the INSS payment parameter. There are three
// outcomes: a code that is found fills both fields, one that is not found clears both and warns
// the user, and a failing query ends without a message.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoExit(bool hsbc)
{
    (void)hsbc;   // every tab, HSBC's too, clears what an unknown code leaves behind
    if (!Editando())
        return;
    db::TField* codigo = Campo("CODIGO_PARAMETRO_PAG_INSS");
    // An empty or zero code is not an unknown one, so there is no lookup and no warning.
    if (codigo->IsNull() || qint64(codigo->AsFloat()) == 0)
        return;
    try {
        // The owning pointer frees the query on every way out of the block, including the early
        // return and an exception.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CodigoPagamento"), QStringLiteral(
            "SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO   FROM NORIX_RH.PARAMETRO_PAGAMENTO_INSS  "
            "WHERE CODIGO = :CODIGO_PARAMETRO_PAG_INSS")));
        q->ParamByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"))->SetAsInteger(int(codigo->AsFloat()));
        q->Open();
        if (!q->IsEmpty()) {
            // Fields are read by position, 0 for the id and 1 for the description, so the order of
            // the SELECT above matters.
            Campo("ID_PARAMETRO_PAGAMENTO_INSS")->SetAsFloat(q->Fields(0)->AsFloat());
            Campo("DESCRICAO_PARAMETRO_PAG_INSS")->SetAsString(q->Fields(1)->AsString());
            return;
        }
        // The code stays as typed, but the id and description of an earlier code must not stay
        // beside it.
        Campo("ID_PARAMETRO_PAGAMENTO_INSS")->Clear();
        Campo("DESCRICAO_PARAMETRO_PAG_INSS")->Clear();
    } catch (const core::Exception&) {
        return;   // a lookup that fails leaves the code as typed
    }
    // Reached only after a query that ran and returned no row: the success and failure paths have
    // both returned by now.
    ui::MessageDlg(QStringLiteral("Atenção! \nCódigo de Pagamento não localizado!"), ui::mtError, {ui::mbOK});
}

namespace {

// One entry of the GPS list offered on Unibanco's tax page; CriaListasFixas turns each into a line
// of SQL.
struct TGps {
    int Codigo;
    const char* Descricao;
    // Kind of identifier the code goes with, stored in TIPO_DOCUMENTO when picked. It is a
    // character, not a number, and enters the SQL as quoted text.
    char Tipo;
};
// The GPS payment codes of the Unibanco tax page, by the identifier each requires.
const TGps CodigosGps[] = {
    {1201, "GRC Contribuinte Individual - DEBCAD (Preenchimento exclusivo pelo INSS)", '1'},
    {3204, "GRC Empresa - DEBCAD (Preenchimento exclusivo pelo INSS)", '1'},
    {4006, "Pagamento de Parcelamento Débito - DEBCAD (Preenchimento exclusivo pelo INSS)", '1'},
    {6440, "Parcelamento de Contribuinte Individual - DEBCAD (Preenchimento exclusivo pelo INSS)", '1'},
    {6009, "Pagamento de Dívida Ativa Débito - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {6106, "Pagamento de Dívida Ativa Parcelamento - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {6203, "Pagamento de Dívida Ativa Acordo Judicial - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {6300, "Pagamento de Dívida Ativa Execução Judicial - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8001, "Reclamatória Trabalhista - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8109, "Parcelamento Administrativo Empresa - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8133, "Parcelamento Administrativo Órgão Público - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8141, "Parcelamento Administrativo Contribuinte Individual - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8150, "Parcelamento Simplificado Empresa - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8168, "Parcelamento Simplificado Órgão Público - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8176, "Parcelamento Simplificado Contribuinte Individual - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8206, "Parcelamento de Débito Especial - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {8257, "Parcelamento de Débito Municipal - Referência (Preenchimento exclusivo pelo INSS)", '2'},
    {2003, "Simples CNPJ", '3'},
    {2011, "Simples Filiais CNPJ", '3'},
    {2020, "Simples Recolhimento Exclusivo para Outras Entidades CNPJ", '3'},
    {2100, "Empresas em Geral CNPJ", '3'},
    {2119, "Empresas em Geral Recolhimento Exclusivo para Outras Entidades CNPJ", '3'},
    {2305, "Entidades Filantrópicas com Isenção Total ou Parcial CNPJ", '3'},
    {2402, "Órgãos do Poder Público CNPJ", '3'},
    {2437, "Órgãos do Poder Público Recolhimento sobre Aquisição de Produto Rural CNPJ", '3'},
    {2445, "Órgãos do Poder Público Recolhimento sobre Contratação de Transportador CNPJ", '3'},
    {2500, "Recolhimento sobre a Receita Bruta de Espetáculos Desportivos CNPJ", '3'},
    {2607, "Recolhimento sobre a Comercialização de Produto Rural CNPJ", '3'},
    {2615, "Recolhimento sobre a Comercialização de Produto Rural Outras Entidades CNPJ", '3'},
    {2631, "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ", '3'},
    {2640, "Contribuição retida sobre NF/Fatura da Prestadora de Serviço Ação Judicial CNPJ", '3'},
    {2909, "Reclamatória Trabalhista CNPJ", '3'},
    {2917, "Reclamatória Trabalhista Outras Entidades CNPJ", '3'},
    {3000, "Acréscimos Legais de Contribuições CNPJ", '3'},
    {4103, "Depósito Recursal CNPJ", '3'},
    {4316, "Recolhimento de Débito Parcelado CNPJ", '3'},
    {5037, "Contribuição de Órgão Público Regime Próprio CNPJ", '3'},
    {5045, "Contribuição de Órgão Público Regime Próprio Outras Entidades CNPJ", '3'},
    {5053, "Contribuição de Empresa Optante pelo Simples Nacional CNPJ", '3'},
    {5061, "Contribuição de Empresa Optante pelo Simples Nacional Filiais CNPJ", '3'},
    {5088, "Contribuição de Cooperativa de Trabalho CNPJ", '3'},
    {5096, "Contribuição de Cooperativa de Trabalho Outras Entidades CNPJ", '3'},
    {5100, "Contribuição de Associação Desportiva CNPJ", '3'},
    {5118, "Contribuição de Associação Desportiva Outras Entidades CNPJ", '3'},
    {5126, "Contribuição de Empregador Rural Pessoa Jurídica CNPJ", '3'},
    {5134, "Contribuição de Agroindústria CNPJ", '3'},
    {6408, "Contribuição de Órgão Público Parcelamento CNPJ", '3'},
    {2208, "Empresas em Geral CEI", '6'},
    {2216, "Empresas em Geral Recolhimento Exclusivo para Outras Entidades CEI", '6'},
    {2321, "Entidades Filantrópicas com Isenção Total ou Parcial CEI", '6'},
    {2429, "Órgãos do Poder Público CEI", '6'},
    {2658, "Contribuição retida sobre NF/Fatura da Prestadora de Serviço CEI", '6'},
    {2682, "Contribuição retida sobre NF/Fatura da Prestadora de Serviço Ação Judicial CEI", '6'},
    {2704, "Recolhimento sobre a Comercialização de Produto Rural CEI", '6'},
    {2712, "Recolhimento sobre a Comercialização de Produto Rural Outras Entidades CEI", '6'},
    {2801, "Reclamatória Trabalhista CEI", '6'},
    {2810, "Reclamatória Trabalhista Outras Entidades CEI", '6'},
    {3107, "Acréscimos Legais de Contribuições CEI", '6'},
    {6432, "Contribuição de Obra de Construção Civil Parcelamento CEI", '6'},
    {1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
    {1104, "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
    {1120, "Contribuinte Individual - Recolhimento Mensal com Dedução - NIT/PIS/PASEP", '7'},
    {1147, "Contribuinte Individual - Recolhimento Trimestral com Dedução - NIT/PIS/PASEP", '7'},
    {1406, "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
    {1457, "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
    {1503, "Segurado Especial - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
    {1554, "Segurado Especial - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
    {1600, "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
    {1651, "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
    {1708, "Recolhimento de Contribuinte Individual em Atraso - NIT/PIS/PASEP", '7'},
    {6467, "Parcelamento de Empregado Doméstico - NIT/PIS/PASEP", '7'},
    {6459, "Parcelamento de Benefício - NB (Preenchimento exclusivo pelo INSS)", '8'},
    {9008, "Devolução de Benefício NB (Preenchimento exclusivo pelo INSS)", '8'},
    {9016, "Devolução de Benefício Parcelado NB (Preenchimento exclusivo pelo INSS)", '8'},
    {4200, "Pagamento de Débito Administrativo Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)", '9'},
    {4308, "Pagamento de Débito Administrativo Parcelado Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)", '9'},
};

struct TFilial {
    // Kept as text because the leading zeros are part of the code: the lookup compares "004" as a
    // string.
    const char* Codigo;
    const char* Nome;
};
// Single source for both the search list and the name shown beside the code, so a branch added
// here appears in both.
const TFilial FiliaisCitiBank[] = {{"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"},
                                   {"007", "SALVADOR"}, {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
                                   {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};

// A constant of the program as an SQL text literal.
QString Literal(const QString& s)
{
    // Wraps the text in single quotes and doubles those inside it, as SQL requires: D'Oeste
    // becomes 'D''Oeste'. The copy is needed because replace changes the string it is called on.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// Turns the two tables above into queries that need no database table: each entry becomes a SELECT
// from Oracle's DUAL, and UNION ALL joins them. The search window can then treat a fixed list like
// any other query.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaListasFixas()
{
    // The first GPS entry becomes SELECT 1201 "Código", 'GRC ...' "Descrição", '1' "Tipo
    // documento" FROM DUAL. Description and type are filled in by a single arg call, so a percent
    // mark followed by a digit inside a description would not be taken for a placeholder.
    QStringList gps;
    for (const TGps& g : CodigosGps)
        gps << QStringLiteral("SELECT %1 \"Código\", %2 \"Descrição\", %3 \"Tipo documento\" FROM DUAL")
                   .arg(g.Codigo)
                   .arg(Literal(U8(g.Descricao)), Literal(QString(QLatin1Char(g.Tipo))));
    // The outer SELECT lets the whole union be sorted by document type, so the order of the
    // entries in the table does not decide the order on screen.
    SQL_TipoDocUnb = QStringLiteral("SELECT /*PRG #6018 */ * FROM (") + gps.join(QStringLiteral(" UNION ALL "))
                     + QStringLiteral(") ORDER BY \"Tipo documento\"");
    QStringList filiais;
    for (const TFilial& f : FiliaisCitiBank)
        filiais << QStringLiteral("SELECT /*PRG #6018*/ %1 \"Código\", %2 \"Filial\" FROM DUAL")
                       .arg(Literal(U8(f.Codigo)), Literal(U8(f.Nome)));
    // Left as a bare union, without an outer SELECT, because dbeFilialCitiBankExit wraps it in its
    // own to add a condition.
    SQL_FilialCitiBank = filiais.join(QStringLiteral(" UNION ALL "));
}

// Shows the name of the branch whose code is in the record. It runs when the user leaves the edit
// and also from FechamentoBanco, so the name is right when an existing record is opened. It
// changes only the label, never the record, and so needs no editing test.
void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit()
{
    const QString filial = Campo("CODIGO_FILIAL")->AsString();
    if (filial.isEmpty()) {
        lblFilialCitiBank->SetCaption(QString());
        return;
    }
    // Searches the same fixed list the button offers, so it depends on CriaListasFixas having run.
    // The quoted "Código" has to match the column alias letter by letter, accent included.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_FilialCitiBank"),
                                        QStringLiteral("SELECT /*PRG #6018*/ * FROM (") + SQL_FilialCitiBank
                                            + QStringLiteral(") WHERE \"Código\" = :codigo_filial")));
    q->ParamByName(QStringLiteral("codigo_filial"))->SetAsString(filial);
    q->Open();
    // "004" shows CAMPINAS; a code outside the list, such as "005", leaves the label blank without
    // a warning.
    lblFilialCitiBank->SetCaption(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("Filial"))->AsString());
}

// Carries a tick of the FGTS box into the record and redoes the enabling, since code "11" shows
// different pages with and without FGTS.
void TF_Titulo_Pagar_Detalhe_Modalidade::CaixaFgtsClick(ui::TDBCheckBox* caixa)
{
    // The click event can arrive with no table assigned or with the record not being edited; in
    // both cases there is nothing to write.
    if (!MainTable || !Editando())
        return;
    const double marcado = caixa->Checked() ? 1 : 0;
    db::TField* fgts = Campo("PAGAMENTO_FGTS");
    // A null field is not equal to 0, so the first time the box is unticked on an empty field, 0
    // is written and the enabling runs.
    if (!fgts->IsNull() && fgts->AsFloat() == marcado)
        return;   // the box following the record, not the user
    // Has to be stored before the enabling below, because PassoBanco reads PAGAMENTO_FGTS from the
    // record and not from the box.
    fgts->SetAsFloat(marcado);
    // Only a new record gets this default, and only on ticking. An existing record keeps its
    // contributor type, and unticking does not undo the value.
    if (Inserindo() && marcado == 1)
        Campo("TIPO_CONTRIBUINTE")->SetAsFloat(2);
    HabilitaCamposModalidade();
}

// Applies the bank's table to the window for the given code. False means the bank, in the current
// layout, has no entry or no tab, and nothing was changed. True means the bank was handled, even
// when the code has no row: then pages and panels stay as they were and FechamentoBanco still
// runs.
bool TF_Titulo_Pagar_Detalhe_Modalidade::PassoBanco(const QString& codigo)
{
    const int banco = Banco();
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    // An entry fits if the bank is equal and its layout is either any or in agreement with the
    // record's. Bradesco's entry asks for CNAB 240, so with another layout passo stays null. The
    // loop does not stop at the first match, so of two fitting entries the later would win.
    const TPassoBanco* passo = nullptr;
    for (const TPassoBanco& p : Passos)
        if (p.Banco == banco && (p.Leiaute == modalidade::QualquerLeiaute || (p.Leiaute == modalidade::Cnab240) == cnab240))
            passo = &p;
    modalidade::TAbaBanco* aba = AbaDoBanco();
    if (!passo || !aba)
        return false;
    const QString s = U8(passo->Sufixo);
    // Visibility and enabling are applied in any state, but the assignments to the record further
    // down depend on this, so that browsing a title does not change it.
    const bool editando = Editando();
    // A missing control is passed over in silence. This lets a row mark a panel that the bank's
    // tab does not have, but it also means a misspelt name gives no sign.
    const auto mostra = [this](const QString& nome, bool visivel) {
        if (auto* c = Find<ui::TControl>(nome))
            c->SetVisible(visivel);
    };
    // Sets a control together with its caption, which is expected under the name "Lb_" plus the
    // control's own.
    const auto liga = [this](const QString& nome, bool ligado) {
        if (auto* c = Find<ui::TControl>(nome))
            c->SetEnabled(ligado);
        if (auto* r = Find<ui::TControl>(QStringLiteral("Lb_") + nome))
            r->SetEnabled(ligado);
    };
    // Taken from the payment form control of the tab when it has text, otherwise from the record's
    // description. Santander's rows use it as a page caption.
    const QString textoForma = aba->FormaLancamento && !aba->FormaLancamento->Text().isEmpty()
                                   ? aba->FormaLancamento->Text()
                                   : Campo("DESCRICAO_MODALIDADE")->AsString();
    // Done before the row is looked up, so Santander's tab comes to the front even for a code that
    // has no row.
    if (banco == 33)
        PageControl1->SetActivePage(TabSantander);

    const TLinha* linha = nullptr;
    for (const TLinha& l : passo->Linhas)
        if (Em(codigo, l.Codigos))
            linha = &l;
    if (linha) {
        // Read from the record, which CaixaFgtsClick has already updated when the call comes from
        // a tick of the box.
        const bool fgts = Campo("PAGAMENTO_FGTS")->AsFloat() == 1;
        // Null when the row names no page or the tab lacks it. The active page is then left alone
        // and no caption is set below.
        ui::TTabSheet* ativa = linha->Ativa ? aba->Sub.value(*linha->Ativa) : nullptr;
        // Made active before the tabs are switched, so the page the user is on is not one of those
        // about to be hidden.
        if (ativa)
            aba->Paginas->SetActivePage(ativa);
        for (auto it = aba->Sub.cbegin(); it != aba->Sub.cend(); ++it) {
            // Itaú's federal tax and PIX rows skip the credit tab here: it is neither shown nor
            // hidden and keeps its previous state, although the row does not list it.
            if (it.key() == TPagina::Credito && (linha->Extras & MantemCredito))
                continue;
            bool visivel = false;
            for (TPagina p : linha->Mostradas)
                visivel = visivel || p == it.key();
            // The tax page is not in the Mostradas of these rows. For code "11" on Banco do Brasil
            // or Real it appears beside the boleto page only while PAGAMENTO_FGTS is 1.
            if ((linha->Extras & ComFgts) && fgts && it.key() == TPagina::Tributo)
                visivel = true;
            it.value()->SetTabVisible(visivel);
        }
        // Counts marks, not characters, because blanks do not move it. In "HH H SHHSHHH" the first
        // S is the sixth character but the fourth mark, so coluna is 3, which is Ex.
        int coluna = 0;
        for (const char* e = linha->Estados; *e && coluna < Colunas; ++e) {
            if (*e == ' ')
                continue;
            // The counter must advance before the test for '-', otherwise an untouched column
            // would shift all the marks after it.
            const auto c = TColuna(coluna++);
            if (*e == '-')
                continue;
            const bool visivel = *e == 'S';
            // The payee panels belong to the tab object and are set directly; the other columns go
            // through NomeColuna.
            if (c == Fav)
                aba->Favorecido->SetVisible(visivel);
            else if (c == Dados)
                aba->DadosFavorecido->SetVisible(visivel);
            else
                mostra(NomeColuna(c, s), visivel);
        }
        // Comes after the state string, whose FGTS mark is - in these rows, so the panel's
        // visibility is decided here by the record alone. The purpose is written only when the
        // collection is not FGTS.
        if (linha->Extras & ComFgts) {
            mostra(NomeColuna(Fgts, s), fgts);
            if (!fgts && editando)
                Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("98"));
        }
        // Rows without an exercise caption leave the text of the previous code in place, which
        // does not matter where the exercise panel is hidden or unused.
        if (linha->Exercicio)
            if (auto* l = Find<ui::TLabel>(s == QLatin1String("Real") ? QStringLiteral("lblExercicio")
                                                                       : QStringLiteral("lblExercicio") + s))
                l->SetCaption(U8(linha->Exercicio));
        // Rows with neither flag leave the reference as the previous code set it. With RefDesliga
        // alone the test for RefLiga below yields false, so one expression serves both cases.
        if (linha->Extras & (RefLiga | RefDesliga)) {
            const QString sufixoRef = s == QLatin1String("Real") ? QString() : s;
            liga(QStringLiteral("dbeReferenciaTributo") + sufixoRef, linha->Extras & RefLiga);
            // This label is named apart from the edit and does not follow the "Lb_" pattern, so
            // liga does not reach it.
            if (auto* l = Find<ui::TControl>(QStringLiteral("lblReferenciaTributo") + sufixoRef))
                l->SetEnabled(linha->Extras & RefLiga);
        }
        if ((linha->Extras & Finalidade98) && editando)
            Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("98"));
        // The row is shared by five codes but the panel is for two of them: "30" and "31" show it,
        // and "13", "19" and "28" hide it.
        if (linha->Extras & Pagador)
            pnlPagadorItau->SetVisible(Em(codigo, {"30", "31"}));
        // The class's list of PIX entries is searched for the one of this bank; this-> tells it
        // apart from the page alias Pix. Code "45" opens type and key and closes the QR code, "47"
        // does the opposite.
        if (linha->Extras & (PixChave | PixQr))
            for (modalidade::TEntradaPix& e : this->Pix)
                if (e.Banco == banco) {
                    const bool chave = linha->Extras & PixChave;
                    e.Tipo->SetEnabled(chave);
                    e.Chave->SetEnabled(chave);
                    // An entry may have no QR code control, unlike type and key, which are used
                    // without a test.
                    if (e.QrCode)
                        e.QrCode->SetEnabled(!chave);
                    // The purpose of a PIX payment: "Fornecedores" on Itaú, " Crédito em Conta" on Bradesco.
                    if (editando)
                        Campo("FINALIDADE_DOC")->SetAsString(banco == 341 ? QStringLiteral("20") : QStringLiteral("01"));
                }
        // Santander's "16" gets the fixed prefix followed by the payment form's text, while its
        // "01" gets the text alone.
        if (ativa && (linha->Extras & (LegendaT | LegendaPT)))
            ativa->SetCaption((linha->Extras & LegendaPT) ? QStringLiteral("Tributos e Impostos SEM código de barras - ") + textoForma
                                                          : textoForma);
        // Set before the grid is rebuilt, so a row with both flags, such as Santander's "11",
        // rebuilds it with the barcode layout already chosen.
        if (linha->Extras & Barras)
            SetaLayoutCtaTriComCodigoBarra(QStringLiteral("B"));
        if (linha->Extras & Grade)
            MostraCamposCodBarra();
    }
    // Runs last and for any code, with or without a row, so what it sets prevails over the row.
    // Citibank's part also reads the tab visibility decided above.
    FechamentoBanco(banco, codigo);
    return true;
}

// Makes the assignments that depend on the bank and a few particular codes. Unlike the rows, which
// may leave a control untouched, each assignment here gives a definite value for every code, so
// nothing is carried over from the previous one. The panels it uses without a test are those
// CriaControlesHabilitacao creates.
void TF_Titulo_Pagar_Detalhe_Modalidade::FechamentoBanco(int banco, const QString& c)
{
    const auto liga = [this](const char* nome, bool ligado) {
        if (auto* x = Find<ui::TControl>(QLatin1String(nome)))
            x->SetEnabled(ligado);
        if (auto* r = Find<ui::TControl>(QStringLiteral("Lb_") + QLatin1String(nome)))
            r->SetEnabled(ligado);
    };
    // Walks the table and the group's buttons with one index, so both must have the same length
    // and order. A code that is in no list disables all the options.
    const auto opcoes = [this, &c](const char* grupo, const TOpcao* ini, const TOpcao* fim) {
        auto* g = Find<ui::TCustomRadioGroup>(QLatin1String(grupo));
        if (!g)
            return;
        int i = 0;
        for (const TOpcao* o = ini; o != fim; ++o, ++i)
            g->Buttons(i)->SetEnabled(Em(c, o->Codigos));
    };
    const auto botao = [this](const char* grupo, int indice, bool ligado) {
        if (auto* g = Find<ui::TCustomRadioGroup>(QLatin1String(grupo)))
            g->Buttons(indice)->SetEnabled(ligado);
    };
    // False for "02" and "10", which close the payee's branch or account fields on the four banks
    // that use it.
    const bool sem0210 = !Em(c, {"02", "10"});
    switch (banco) {
    case 1:
        liga("dbeCodBancoForn", c != QLatin1String("10"));
        for (const char* e : {"dbAgFornBB", "dbDigAgFornBB", "dbCcFornBB", "dbDigCcFornBB"})
            liga(e, sem0210);
        // Index 0 is the group's single option, "Pagamento Fornecedor".
        botao("rgTipoServicoBB", 0, c != QLatin1String("05"));
        liga("rgTipoServicoDupBB", !Em(c, {"30", "31"}));
        Find<ui::TControl>(QStringLiteral("pnlTipoServPagBB"))->SetVisible(c != QLatin1String("04"));
        // The FGTS box goes with code "11", the one whose row has ComFgts; Real follows the same
        // rule below.
        Find<ui::TControl>(QStringLiteral("ckPagFGTSBB"))->SetVisible(c == QLatin1String("11"));
        break;
    case 33: {
        // The bank can be typed only when the title has no registered payee, and even then not for
        // code "01". Edit and search button get the same condition so that neither offers a way
        // around the other.
        const bool semFavorecido = detalhe_->Titulo()->FieldByName(QStringLiteral("CODIGO_FAVORECIDO"))->AsFloat() == 0;
        liga("dbeCodBancoFornSantander", c != QLatin1String("01") && semFavorecido);
        liga("psqBancoSantander1", c != QLatin1String("01") && semFavorecido);
        // Reloaded on every run, so the note follows the title when another one is opened.
        memoObservacao->SetText(detalhe_->Titulo()->FieldByName(QStringLiteral("OBSERVACAO_PAGFOR"))->AsString());
        pnlObservacao->SetVisible(true);
        break;
    }
    case 356:
        Find<ui::TControl>(QStringLiteral("pnlParcelaIpvaReal"))->SetVisible(c != QLatin1String("27"));
        liga("dbeCodBancoFornReal", c != QLatin1String("01"));
        liga("psqBancoReal1", c != QLatin1String("01"));
        liga("dbCcFornReal", sem0210);
        liga("dbDigCcFornReal", sem0210);
        liga("rgTipoServicoDupReal", !Em(c, {"30", "31"}));
        Find<ui::TControl>(QStringLiteral("ckPagFGTSReal"))->SetVisible(c == QLatin1String("11"));
        break;
    case 341:
        for (const char* e : {"dbAgFornItau", "dbDigAgFornItau", "dbCcFornItau", "dbDigCcFornItau"})
            liga(e, sem0210);
        opcoes("rgTipoServicoItau", std::begin(ServicoItau), std::end(ServicoItau));
        opcoes("rgTipoServicoDupItau", std::begin(ServicoDupItau), std::end(ServicoDupItau));
        break;
    case 237:
        // PassoBanco does not get this far for Bradesco in another layout, as its entry asks for
        // CNAB 240; the test keeps the same rule for any other caller.
        if (leiaute_pagfor != QLatin1String("CNAB 240"))
            break;
        for (const char* e : {"dbAgFornBradesco", "dbDigAgFornBradesco", "dbCcFornBradesco", "dbDigCcFornBradesco"})
            liga(e, sem0210);
        opcoes("rgTipoServicoBradesco", std::begin(ServicoBradesco), std::end(ServicoBradesco));
        opcoes("rgTipoServicoDupBradesco", std::begin(ServicoDupBradesco), std::end(ServicoDupBradesco));
        break;
    case 409: {
        // Gross revenue belongs to "05" alone. The rows for "06" and "07" hide it as well, and
        // this extends the rule to the credit and boleto codes, whose rows leave it untouched.
        Find<ui::TControl>(QStringLiteral("pnlReceitaTributoUnb"))->SetVisible(c == QLatin1String("05"));
        // Also decides whether F3 works in the revenue code edit, whose key handler tests this
        // button's visibility.
        psqCodPagGPSUnb->SetVisible(c == QLatin1String("07"));
        botao("rgCamaraCompensacaoUnb", 2, c == QLatin1String("01"));
        // The first four service types go with "01" and "02", the last two with "04" or with no
        // code chosen yet. With "03" all six are disabled.
        for (int i = 0; i < 4; ++i)
            botao("rgTipoServicoUnb", i, Em(c, {"01", "02"}));
        for (int i = 4; i < 6; ++i)
            botao("rgTipoServicoUnb", i, c == QLatin1String("04") || c.isEmpty());
        break;
    }
    case 745:
        Find<ui::TControl>(QStringLiteral("pnlFilialCCCtb"))->SetVisible(c == QLatin1String("073"));
        // The branch name is looked up only while the credit tab is showing, which spares a query
        // for "081", whose row hides that tab.
        if (Find<ui::TTabSheet>(QStringLiteral("TabCreditoCCCtb"))->TabVisible())
            dbeFilialCitiBankExit();
        break;
    default:
        break;
    }
}
