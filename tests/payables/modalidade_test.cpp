// The payment modalities of a payable on the demo database: the page "Modalidade Pagamento" of the
// title detail and the window "Modalidade de Pagamento" reached through its buttons, with the bank
// tabs, the boleto and collection code entries and their checks, the cut of a code by the bank's
// layout, the rules before a modality is stored and the supplier's account update. Rows are read
// back through a second session once the windows closed.
#include "tests/payables/payables_fixture.h"

#include "framework/U_PesquisaGlobal.h"
#include "globals/RotinasDigitos.h"
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "core/TDateTime.h"
#include "platform/data/Transaction.h"
#include "tests/payables/paginas_boleto.h"

using namespace pagar;

namespace {

using M = TF_Titulo_Pagar_Detalhe_Modalidade;

// Collection documents: value identifier 6 (modulo 10) and 8 (modulo 11), both due 60 days after
// the day the test runs, their digits made here by the public rules; and a segment-6 one whose
// date (at 24-31) is long before any issue date.
int digitoArrecadacao(const QString& digitos, QChar identificador)
{
    // Weights run from the last digit to the first. Modulo 10 alternates 2 and 1 and adds the
    // digits of each product, so 7 x 2 = 14 counts as 1 + 4 = 5. Modulo 11 uses 2 to 9 over and
    // over and adds the whole products.
    int soma = 0;
    if (identificador == u'6' || identificador == u'7') {
        for (int i = digitos.size() - 1, peso = 2; i >= 0; --i, peso = 3 - peso) {
            const int p = digitos[i].digitValue() * peso;
            soma += p / 10 + p % 10;
        }
        // The outer modulo turns a result of 10, which a sum ending in 0 gives, into the digit 0.
        return (10 - soma % 10) % 10;
    }
    for (int i = digitos.size() - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += digitos[i].digitValue() * peso;
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are no single digits, so both become 0.
    return resto <= 1 ? 0 : 11 - resto;
}
// Counted from the day of the run, so the date in the codes stays ahead of the issue date of a
// title. A fixed date would one day stop being accepted as a due date, as with the segment-6 code
// below.
QDate VencimentoArrecadacao() { return core::Date().date().addDays(60); }
// The 43 digits without the general one, which goes fourth.
QString comDigitoGeral(const QString& semDigito)
{
    // Three digits, the general digit and the other forty make the 44 of a barcode. The third
    // digit is the value identifier and picks the modulus, so the digit is computed before it is
    // put in.
    return semDigito.left(3) + QString::number(digitoArrecadacao(semDigito, semDigito[2])) + semDigito.mid(3);
}
// Cuts the 44 digits into four blocks of 11 and appends to each its own check digit, which makes
// 48. All four use the modulus chosen by the third digit of the whole code, not by a digit of the
// block.
QString linhaArrecadacao(const QString& codigo)
{
    QString linha;
    for (int i = 0; i < 4; ++i)
        linha += codigo.mid(11 * i, 11) + QString::number(digitoArrecadacao(codigo.mid(11 * i, 11), codigo[2]));
    return linha;
}
// The parts have 3, 11, 4, 8 and 17 digits, 43 in all. The eleven after the identifier are the
// amount in cents, so 00000015075 is read back as 150.75, and the eight-digit date follows the
// next four.
QString Arrecadacao6()
{
    return comDigitoGeral(QStringLiteral("826") + QStringLiteral("00000015075") + QStringLiteral("0001")
                          + VencimentoArrecadacao().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("12345678901234567"));
}
QString LinhaArrecadacao6() { return linhaArrecadacao(Arrecadacao6()); }
// Built like the code before, but its third digit is 8, which selects modulo 11; its amount field
// 00000009990 stands for 99.90.
QString Arrecadacao8()
{
    return comDigitoGeral(QStringLiteral("818") + QStringLiteral("00000009990") + QStringLiteral("0002")
                          + VencimentoArrecadacao().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("98765432109876543"));
}
// Positions 24 to 31 read 20200101. The third digit is 6, so this code too is checked by modulo
// 10.
const QString Segmento6 = QStringLiteral("86630000000500000031234202001011234567890123");

// Drives the modality window through the windows a user passes. nova and muda open a title on its
// modality page, queue the user's actions with naJanela and press the button. The button's click
// returns only when the modal window has closed, so the actions have to be queued before it. What
// was stored is read afterwards with linha, committed and ultima.
class Modalidades : public TituloPagarTest {
protected:
    // The library's search dialog, as the plug-in creates it.
    void SetUp() override
    {
        // The base fixture is set up first and torn down last; the search dialog lives inside that
        // span because the lookups in the window use the global pointer to it.
        TituloPagarTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal);
        TituloPagarTest::TearDown();
    }
    // Queues what the user does in the next modality window. The handler returns mrNone, so the
    // callback itself has to end the window, by saving or through sai. The flag is reset first, or
    // a window opened earlier would count for this one.
    void naJanela(std::function<void(M&)> usuario)
    {
        abriu_ = false;
        user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe_Modalidade"), [this, usuario](ui::TForm& f) {
            abriu_ = true;
            usuario(static_cast<M&>(f));
            return ui::mrNone;
        });
    }
    // Set when the modality window really opens. Without this check a button that opens nothing
    // would skip the callback with all its expectations, and the test would pass.
    bool abriu_ = false;
    // Title `chave` opened from the list on its modality page, `usuario` acting there.
    void naPagina(int chave, std::function<void(D&)> usuario)
    {
        // The title itself is left without saving. Modality rows found in the database afterwards
        // were therefore stored by the modality window's own save and not by that of the title.
        altera(chave, [&](D& d) {
            d.PageControl1->ClickTab(d.TabSheet4);
            usuario(d);
            saiSemGravar(d);
        });
    }
    // A new modality of `chave`, typed in the window by `usuario`.
    void nova(int chave, std::function<void(M&)> usuario)
    {
        naPagina(chave, [&](D& d) {
            naJanela(usuario);
            gui::click(*d.SpeedButton1);
            EXPECT_TRUE(abriu_) << "the modality window did not open";
        });
    }
    // The modality `id` of `chave` changed in the window.
    void muda(int chave, int id, std::function<void(M&)> usuario)
    {
        naPagina(chave, [&](D& d) {
            // The change button works on the current row of the grid, so the row is found first. A
            // failing ASSERT leaves only this lambda; naPagina still closes the title after it.
            ASSERT_TRUE(d.Q_Titulo_Modalidade->Locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), id));
            naJanela(usuario);
            gui::click(*d.SpeedButton2);
            EXPECT_TRUE(abriu_) << "the modality window did not open";
        });
    }
    // Leaves the window without saving.
    void sai(M& m)
    {
        // The question is expected only when there is something to lose, either updates waiting or
        // a row still being edited. An expectation set without need would stay open, and a
        // question without one would come unannounced.
        if (m.MainTable->UpdatesPending() || U_NORIX::DataSetAlterado(m.MainTable))
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*m.B_Sair);
    }
    // Gives the field of the window's current record. Writing through it bypasses the entries on
    // the page, so the tests also use it to prepare states that a user could not type directly.
    static db::TField* campo(M& m, const char* nome) { return m.MainTable->FieldByName(QLatin1String(nome)); }
    // The purpose on the title the modality belongs to.
    double finalidadeDoTitulo() { return lista().Q_TituloPagar->FieldByName(QStringLiteral("FINALIDADE_DOC"))->AsFloat(); }
    // The code entries are plain edits that hold typed text until it is checked and cut; the
    // entries found by dbedit are bound to a field of the record.
    static ui::TEdit& edit(M& m, const char* nome) { return gui::find<ui::TEdit>(m, QLatin1String(nome)); }
    static ui::TDBEdit& dbedit(M& m, const char* nome) { return gui::find<ui::TDBEdit>(m, QLatin1String(nome)); }
    static void forma(ui::TCustomComboBox& lista, const QString& texto)
    {
        // The entry must match to the letter. A missing one fails here by name instead of letting
        // the test go on with another form of payment selected.
        const int i = lista.Items()->IndexOf(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        lista.PickFromList(i);
    }
    // The names of the tabs the window shows, and of the sub-pages of the shown tab whose tab shows.
    static QString abas(M& m)
    {
        // Each visible bank tab gives "tab:active page", joined by blanks. A second tab left
        // visible would lengthen the text and break the comparison, and with no tab visible the
        // text is empty.
        QStringList out;
        for (const modalidade::TAbaBanco& a : m.Abas)
            if (a.Aba->TabVisible())
                out << a.Aba->Name() + QStringLiteral(":") + a.Paginas->ActivePage()->Name();
        return out.join(QLatin1Char(' '));
    }
    Rows linha(int id, const char* colunas)
    {
        // The column list is pasted into the statement because a column name cannot be bound; only
        // the id is a parameter. The values are those another session sees, so a row not committed
        // yet does not appear.
        return committed(QStringLiteral("SELECT %1 FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1")
                             .arg(QLatin1String(colunas)),
                         {id});
    }
    // Tests take this before and after a save: a higher value means that a row was stored, an
    // equal one that nothing was. In an empty table MAX is null and the result is 0.
    int ultima() { return value(QStringLiteral("SELECT MAX(ID_TITULO_PAGAR_MODALIDADE) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE")).toInt(); }
};

// Follows one boleto from typing to the stored row: the paying bank selects the tab, the form the
// sub-page, the boleto's bank the layout, and Enter cuts the code into the fields of the record.
TEST_F(Modalidades, EndToEndABoletoTypedOnBancoDoBrasilIsSplitSavedAndReadBack)
{
    // Kept to prove below that the save inserted a row and that ultima() does not return an older
    // one.
    const int antes = ultima();
    nova(6004, [&](M& m) {
        EXPECT_EQ(m.Caption(), "Modalidade de Pagamento");
        EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 1000 - 450.75);   // what the live modalities leave
        // Leaving the entry of the paying bank brings up the bank's tab. The form can be chosen
        // only afterwards, because each bank has its own list.
        gui::typeAndLeave(*m.DBEdit2, "1");
        EXPECT_EQ(abas(m).section(':', 0, 0), "TabBrasil");
        forma(*m.dbFormaLancamento, QStringLiteral("Pagamento de Títulos de outros Bancos"));
        EXPECT_EQ(abas(m), "TabBrasil:TabDupBancariaBB");
        // This is the bank that issued the boleto, not the one that pays. It supplies the type
        // that holds the layout, so it has to be known before the code is cut.
        gui::typeAndLeave(dbedit(m, "dbtCodBancoFornBB"), "237");
        EXPECT_EQ(campo(m, "BANCO_CREDITO")->AsString(), "Bradesco");
        EXPECT_FALSE(campo(m, "ID_TIPO_CODBAR")->IsNull());   // Bradesco's default type
        ui::TEdit& codigo = edit(m, "edtCodBarBB");
        gui::type(codigo, Boleto1000);
        // Key 13 is Enter, which cuts the code without leaving the entry.
        gui::pressKey(codigo, 13);
        EXPECT_EQ(campo(m, "VALOR_DOCUMENTO")->AsFloat(), 1000);
        EXPECT_EQ(campo(m, "CAMPO_LIVRE")->AsString(), "1234567890123456789012345");
        // The grid shows the cut, one row per field of the layout.
        EXPECT_EQ(m.Q_Grid->RecordCount(), 6);
        // Pays only part of the boleto. The amount to pay and the amount printed in the code are
        // separate fields, and the stored row keeps 400 beside 1000.
        gui::typeAndLeave(dbedit(m, "dbValorBB"), "400");
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    const int id = ultima();
    ASSERT_GT(id, antes);
    EXPECT_EQ(linha(id, "DESCRICAO_MODALIDADE"), (Rows{{"Pagamento de Títulos de outros Bancos"}}));
    EXPECT_EQ(linha(id, "SEQUENCIAL_TITULO_PAGAR, CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CODIGO_BANCO_FORNECEDOR, "
                        "CODIGO_BANCO, MOEDA, DIGITO_CODIGO_BARRA, FATOR_VENCIMENTO, VALOR_DOCUMENTO, CAMPO_LIVRE, VALOR"),
              (Rows{{6004, 1, "31", 237, 237, "9", "9", "7000", 1000, "1234567890123456789012345", 400}}));
    // The title's open value follows the save although the title was left unsaved: 1000 - 450.75 -
    // 400 = 149.25.
    EXPECT_EQ(committed("SELECT VALOR_CARTEIRA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6004"),
              (Rows{{149.25}}));
}

// Every bank's boleto page, Bradesco's two among them: a code typed and left with Tab is stored with
// its amount and due-date factor (also where no boleto bank, and so no layout, was given), the payee
// stays the company its CNPJ says, and the same modality without a code is not stored.
TEST_F(Modalidades, EveryBanksBoletoPageStoresTheCodeItsAmountAndItsDueDate)
{
    // The same steps run for each page of the table: a save without a code is refused, the code is
    // typed, and the second save succeeds in the same window.
    for (const PaginaBoleto& c : PaginasBoleto) {
        SCOPED_TRACE(NomeDaPagina(c));
        // Bank 237 has two boleto pages, and its layout decides which one is shown. It is set in
        // each round, so no round depends on what the one before left.
        exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = 237", {QString::fromLatin1(c.leiaute)});
        const int antes = ultima();
        nova(6004, [&](M& m) {
            AbrePaginaBoleto(m, c);
            user.expectMessage("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique.")
                .withType(ui::mtError);
            gui::click(*m.B_Grava);
            // The refused save must leave the window open, since the code is typed into the same
            // one; going on after a closed window would make no sense, hence ASSERT.
            ASSERT_FALSE(m.ModalEnded());
            gui::typeAndLeave(edit(m, c.codigo), Boleto1000);
            EXPECT_EQ(campo(m, "TIPO_PESSOA_FAVORECIDO")->AsString(), "J");
            gui::click(*m.B_Grava);
            EXPECT_TRUE(m.ModalEnded());
        });
        const int id = ultima();
        ASSERT_GT(id, antes);
        // VALOR was not typed: 549.25 is what the window proposes, the title's 1000 less the
        // 450.75 already covered. The boleto's own 1000 goes into VALOR_DOCUMENTO.
        EXPECT_EQ(linha(id, "CODIGO_BANCO_MODALIDADE, CODIGO_BARRA_BOLETO, VALOR_DOCUMENTO, FATOR_VENCIMENTO, "
                            "TIPO_PESSOA_FAVORECIDO, VALOR"),
                  (Rows{{QString::fromLatin1(c.banco).toInt(), Boleto1000, 1000, "7000", "J", 549.25}}));
        // The title is left as open as before for the next bank.
        exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1", {id});
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Modalidades, TheCutOfACodeByTheLayout)
{
    // A type of bank 237 whose layout names NOSSO_NUMERO twice.
    exec("INSERT INTO NORIX_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (90, 237, 'Dois trechos', 0)");
    // Together the two rows name one column for two stretches of the code: positions 20 to 30 and
    // positions 32 to 33. Position 31 belongs to neither.
    exec("INSERT INTO NORIX_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) "
         "VALUES (9001, 90, 1, 'Nosso número', 'NOSSO_NUMERO', 20, 11, 0)");
    exec("INSERT INTO NORIX_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) "
         "VALUES (9002, 90, 2, 'Nosso número', 'NOSSO_NUMERO', 32, 2, 0)");
    muda(6003, 11, [&](M& m) {
        EXPECT_EQ(abas(m), "TabItau:TabDupBancariaItau");
        ui::TEdit& codigo = edit(m, "edtCodBarItau");
        // The example of the layout: bank, currency, digit, factor, amount, free field.
        gui::type(codigo, QStringLiteral("23797700000000123451234567890123456789012345"));
        gui::pressKey(codigo, 13);
        // Lists the text columns the cut must fill; the amount is compared on its own below
        // because it is stored as a number.
        for (const auto& [coluna, valor] : {std::pair{"CODIGO_BANCO", "237"}, {"MOEDA", "9"}, {"DIGITO_CODIGO_BARRA", "7"},
                                            {"FATOR_VENCIMENTO", "7000"}, {"CAMPO_LIVRE", "1234567890123456789012345"}})
            EXPECT_EQ(campo(m, coluna)->AsString(), QLatin1String(valor)) << coluna;
        // The marker written next shows whether a later cut touched the record: as long as
        // CAMPO_LIVRE still reads "antes", nothing was written.
        EXPECT_EQ(campo(m, "VALOR_DOCUMENTO")->AsFloat(), 123.45);
        // 43 digits: the layout reaches position 44, nothing changes.
        campo(m, "CAMPO_LIVRE")->SetAsString(QStringLiteral("antes"));
        // The layout's last field ends at position 44, so one digit less has to stop the cut
        // before the first field is written, not after the ones that still fit.
        gui::type(codigo, QStringLiteral("2379770000000012345123456789012345678901234"));
        user.expectMessage(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a "
                                          "parametrização desse banco!\rExistem campos parametrizados que vão até a posição "
                                          "44 e o código de barras informado possui apenas 43 posições."));
        gui::pressKey(codigo, 13);
        EXPECT_EQ(campo(m, "CAMPO_LIVRE")->AsString(), "antes");
        // A layout that cannot convert an amount writes nothing at all.
        gui::type(codigo, QStringLiteral("23797700000000A23451234567890123456789012345"));
        // The letter stands inside the ten digits of the amount. The fields before it could be
        // cut, but the marker must survive: either the whole code is taken over or none of it.
        user.expectMessageContaining(QStringLiteral("não é numérico"));
        gui::pressKey(codigo, 13);
        EXPECT_EQ(campo(m, "CAMPO_LIVRE")->AsString(), "antes");
        // Two rows of one column join their segments in order.
        campo(m, "ID_TIPO_CODBAR")->SetAsFloat(90);
        gui::type(codigo, QStringLiteral("23797700000000123451234567890123456789012345"));
        gui::pressKey(codigo, 13);
        // Counting from position 20, the first stretch is 12345678901 and the second 34. The 2
        // between them, at position 31, is skipped.
        EXPECT_EQ(campo(m, "NOSSO_NUMERO")->AsString(), "12345678901" "34");
        gui::type(codigo, QString());
        EXPECT_EQ(m.Q_Grid->RecordCount(), 1);   // one field, one row
        sai(m);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Runs right and spoilt codes through one entry. Layout 0 takes the 44 digits of the barcode,
// layout 1 the 47 of the typed line. Each faulty code must bring its own message and each right
// one must bring none.
TEST_F(Modalidades, BoletoCodesAreCheckedOnLeavingByLengthDigitsAndCheckDigits)
{
    const QString longo = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    const QString digito = QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!");
    const QString linhaLonga = QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
    const QString dacs = QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
    struct Caso {
        const char* nome;
        int layout;
        QString codigo;
        QString mensagem;   // empty: accepted
    };
    // A spoilt code differs from the right one in a single digit: 0 becomes 1 and any other digit
    // becomes 0, so the digit is sure to change whatever the constant holds.
    QString linha33 = Linha1000;
    linha33[32] = QLatin1Char(Linha1000[32] == u'0' ? '1' : '0');
    QString linhaCampo3 = Linha1000;
    // Index 31 is position 32, the check digit of the third field; index 32, used above, is
    // position 33, the general digit of the line.
    linhaCampo3[31] = QLatin1Char(Linha1000[31] == u'0' ? '1' : '0');
    QString geral = Boleto1000;
    // Index 4 is position 5, where the barcode carries its general digit.
    geral[4] = QLatin1Char(Boleto1000[4] == u'0' ? '1' : '0');
    const Caso casos[] = {
        {"a right barcode", 0, Boleto1000, {}},
        {"45 digits", 0, Boleto1000 + QLatin1Char('1'), longo},
        {"43 digits", 0, Boleto1000.left(43), longo},
        {"a letter", 0, Boleto1000.left(43) + QLatin1Char('X'), longo},
        {"a wrong general digit", 0, geral, digito},
        {"a right typed line", 1, Linha1000, {}},
        {"46 digits of a line", 1, Linha1000.left(46), linhaLonga},
        {"a wrong third field digit", 1, linhaCampo3, dacs},
        {"a wrong general digit at 33", 1, linha33, dacs},
    };
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "1");
        forma(*m.dbFormaLancamento, QStringLiteral("Pagamento de Títulos de outros Bancos"));
        gui::typeAndLeave(dbedit(m, "dbtCodBancoFornBB"), "237");
        ui::TEdit& codigo = edit(m, "edtCodBarBB");
        auto& layout = gui::find<ui::TRadioGroup>(m, QStringLiteral("rgTipoLayoutBB"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The layout is chosen before the code is typed, because leaving the entry checks the
            // text by the layout then selected.
            layout.SetItemIndex(c.layout);
            if (!c.mensagem.isEmpty())
                user.expectMessage(c.mensagem);
            gui::typeAndLeave(codigo, c.codigo);
            // Zero means that the expected message did appear. The count is taken in each round,
            // so a message missing in one case cannot be supplied by the next.
            EXPECT_EQ(user.pendingExpectations(), 0);
            if (c.mensagem.isEmpty() && c.layout == 1) {   // a typed line is cut on leaving
                EXPECT_EQ(campo(m, "VALOR_DOCUMENTO")->AsFloat(), 1000);
            }
        }
        // Empties the entry that the last case left with a faulty line, before the bank and with
        // it the page change.
        gui::type(codigo, QString());
        // A tax modality of Itaú takes any text unchecked.
        gui::typeAndLeave(*m.DBEdit2, "341");
        // The code is set through the field here, which reaches a tax modality without going
        // through the bank's list of forms.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("16"));
        gui::typeAndLeave(edit(m, "edtCodBarItau"), QStringLiteral("qualquer"));
        // Safra checks exactly its two codes, not a part of them.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("CAB"));
        // The bank is typed after the code is set, so that leaving it brings up the page belonging
        // to that code.
        gui::typeAndLeave(*m.DBEdit2, "422");
        gui::typeAndLeave(dbedit(m, "edtSafraBancoFornecedorTT"), "237");
        // "A" is a part of "CAB". A check that looked for the code inside a text of known codes
        // would take it for one of them; here the three digits must pass without a message for "A"
        // and be refused for the two real codes.
        for (const auto& [codigoSafra, verificado] : {std::pair{"CAB", true}, {"A", false}, {"COB", true}}) {
            campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QLatin1String(codigoSafra));
            if (verificado)
                user.expectMessage(longo);
            gui::typeAndLeave(edit(m, "edtSafraCodBarraTT"), QStringLiteral("123"));
            EXPECT_EQ(user.pendingExpectations(), 0) << codigoSafra;
            // Emptied between the codes, so that the next round types its text into a blank entry.
            gui::type(edit(m, "edtSafraCodBarraTT"), QString());
        }
        // Sicoob's code needs the payee's bank first.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("31"));
        gui::typeAndLeave(*m.DBEdit2, "756");
        user.expectMessage(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"))
            .withCaption(QStringLiteral(".:: Advertência ::."));
        // The payee's bank is removed only after the page is shown, so that the code meets a
        // record without one when its entry is left.
        campo(m, "CODIGO_BANCO_FORNECEDOR")->Clear();
        gui::typeAndLeave(edit(m, "EdtCodBarraSicoob"), Boleto1000);
        sai(m);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// One window goes through both ways of entering a collection document: first the whole barcode,
// from which the typed line is derived, then the four blocks of the line, from which the barcode
// is rebuilt.
TEST_F(Modalidades, CollectionDocumentsByBarcodeAndByTheirFourBlocks)
{
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "33");
        // Leaving the entry of the bank selects the page by the code in the record, so the bank is
        // typed a second time once the code is set.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("11"));
        gui::typeAndLeave(*m.DBEdit2, "33");
        EXPECT_EQ(abas(m), "TabSantander:TabContasTributosComCodigoBarrasSantander");
        auto& barra = dbedit(m, "edtCodBarraSantanderCtaTriComCodigoBarra");
        // Value identifier 6: modulo 10, a due date, the amount also the boleto's on Santander.
        gui::typeAndLeave(barra, Arrecadacao6());
        EXPECT_EQ(campo(m, "LINHA_DIGITAVEL_BOLETO")->AsString(), LinhaArrecadacao6());
        // A block has 12 digits, so the fourth begins after 3 x 12 = 36 of them.
        EXPECT_EQ(campo(m, "LINHA_DIGITAVEL_BLOCO4")->AsString(), LinhaArrecadacao6().mid(36));
        EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 150.75);
        EXPECT_EQ(campo(m, "VALOR_DOCUMENTO")->AsFloat(), 150.75);
        EXPECT_EQ(core::DateToStr(campo(m, "DATA_VENCIMENTO_BOLETO")->AsDateTime()), VencimentoArrecadacao().toString(QStringLiteral("dd/MM/yyyy")));
        // A due date taken from the code may not be overtyped. The opposite is checked further
        // down with a code whose date is not used.
        EXPECT_TRUE(dbedit(m, "edtDataVencimentoSantanderCtaTriComCodigoBarra").ReadOnly());
        // Identifier 8: modulo 11.
        gui::typeAndLeave(barra, Arrecadacao8());
        EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 99.90);
        // A wrong general digit.
        QString errado = Arrecadacao8();
        // Index 3 is the general digit, the fourth of the code. The rest stays right, so only the
        // comparison of this digit can refuse the entry.
        errado[3] = QLatin1Char(errado[3] == u'0' ? '1' : '0');
        user.expectMessage(QStringLiteral("Atenção! Dígito Verificador não confere!"));
        gui::typeAndLeave(barra, errado);
        gui::type(barra, QString());
        // Segment 6, its date before the title's issue: no due date, the date stays editable.
        campo(m, "DATA_VENCIMENTO_BOLETO")->Clear();
        gui::typeAndLeave(barra, Segmento6);
        EXPECT_TRUE(campo(m, "DATA_VENCIMENTO_BOLETO")->IsNull());
        EXPECT_FALSE(dbedit(m, "edtDataVencimentoSantanderCtaTriComCodigoBarra").ReadOnly());

        // The typed line, block by block.
        gui::find<ui::TRadioGroup>(m, QStringLiteral("rgTipoLayoutSantanderCtaTriComCodigoBarra")).SetItemIndex(1);
        // Clears what the barcode entry filled in. Values left from it would satisfy the checks
        // after the blocks even if the blocks wrote nothing.
        for (const char* c : {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                              "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "VALOR", "DATA_VENCIMENTO_BOLETO"})
            campo(m, c)->Clear();
        // Builds the name of the entry from the number of the block: 2 gives
        // edtLinDig2SantanderCtaTriComCodigoBarra.
        const auto bloco = [&](int i) -> ui::TDBEdit& {
            return dbedit(m, QStringLiteral("edtLinDig%1SantanderCtaTriComCodigoBarra").arg(i).toLatin1().constData());
        };
        user.expectMessage(QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por "
                                          "favor verifique."));
        // The second block is right in itself; it is refused because the first is still empty.
        gui::typeAndLeave(bloco(2), LinhaArrecadacao6().mid(12, 12));
        // The refused text is taken out again, as after the two refusals that follow, so that the
        // final entry starts from empty blocks.
        gui::type(bloco(2), QString());
        user.expectMessage(QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."));
        gui::typeAndLeave(bloco(1), LinhaArrecadacao6().left(11));
        gui::type(bloco(1), QString());
        QString blocoErrado = LinhaArrecadacao6().left(12);
        // Index 11 is the block's own check digit, so the length is right and only the digit can
        // be wrong.
        blocoErrado[11] = QLatin1Char(blocoErrado[11] == u'0' ? '1' : '0');
        user.expectMessage(QStringLiteral("Atenção! Dígito Verificardo não confere!"));
        gui::typeAndLeave(bloco(1), blocoErrado);
        gui::type(bloco(1), QString());
        for (int i = 1; i <= 4; ++i)
            gui::typeAndLeave(bloco(i), LinhaArrecadacao6().mid((i - 1) * 12, 12));
        // The barcode comes back from the blocks without their four check digits: 48 digits become
        // the original 44.
        EXPECT_EQ(campo(m, "CODIGO_BARRA_BOLETO")->AsString(), Arrecadacao6());
        EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 150.75);
        EXPECT_EQ(core::DateToStr(campo(m, "DATA_VENCIMENTO_BOLETO")->AsDateTime()), VencimentoArrecadacao().toString(QStringLiteral("dd/MM/yyyy")));
        // The page has an entry for the payment date too; it is filled through the record before
        // the save.
        campo(m, "DATA_PAGAMENTO_BOLETO")->SetAsDateTime(core::Date());
        campo(m, "CODIGO_BANCO_FORNECEDOR")->SetAsFloat(33);   // the amount is then not the title's to match
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    EXPECT_EQ(linha(ultima(), "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, CODIGO_BARRA_BOLETO, LINHA_DIGITAVEL_BOLETO, VALOR"),
              (Rows{{33, "11", Arrecadacao6(), LinhaArrecadacao6(), 150.75}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Each case writes a state straight into a new modality and presses save. It either names the
// message that must stop it or leaves the message empty, and then a stored row is expected. The
// payee's document, which depends on a setting, is tried on its own at the end.
TEST_F(Modalidades, TheRulesBeforeAModalityIsStored)
{
    struct Caso {
        const char* nome;
        // Fills the record before the save, in the order given, without passing through the
        // entries and their checks on leaving.
        std::function<void(M&)> prepara;
        QString mensagem;   // empty: stored
        // Optional check of the stored row, called with its id. It is used where the save itself
        // drops or adds values.
        std::function<void(int id)> confere;
    };
    // Writes the listed fields in order. An empty QVariant clears a field, which is how a missing
    // bank or account type is made.
    const auto define = [](M& m, std::initializer_list<std::pair<const char*, QVariant>> valores) {
        for (const auto& [c, v] : valores)
            campo(m, c)->SetValue(v);
    };
    const QString favor = QStringLiteral("\nFavor Verificar!");
    // The cap compares cents: 450.75 + 549.254 = 1000.004 still counts as 1000.00 and is stored,
    // while 450.75 + 549.256 = 1000.006 rounds to 1000.01 and is refused. The bank rules come in
    // pairs where one side has to pass, such as 409/02 to bank 1 and to bank 409.
    const Caso casos[] = {
        {"237/45 with a 12-digit CPF/CNPJ key",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "03"},
                                {"CHAVE_PIX", "123456789012"}, {"TIPO_CONTA", "1"}, {"FINALIDADE_DOC", 20}}); },
         // The save button checks the key as leaving it does, before the rules.
         QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."), nullptr},
        {"237/45 with 14 digits and no account type",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "03"},
                                {"CHAVE_PIX", "45678912000155"}, {"TIPO_CONTA", QVariant()}, {"FINALIDADE_DOC", 20}}); },
         QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a "
                        "modalidade 45.")
             + favor,
         nullptr},
        {"an e-mail key without @",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 341}, {"MODALIDADE_PAGAMENTO", "45"}, {"TIPO_CHAVE", "02"},
                                {"CHAVE_PIX", "financeiro"}, {"FINALIDADE_DOC", 20}}); },
         QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."), nullptr},
        {"a total of 1,000.004 against 1,000.00",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 1}, {"VALOR", 549.254}}); }, {}, nullptr},
        {"a total of 1,000.006 against 1,000.00",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 1}, {"VALOR", 549.256}}); },
         QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), nullptr},
        {"a boleto amount that is none of the title's",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 1}, {"CODIGO_BANCO_FORNECEDOR", 237}, {"VALOR", 10},
                                {"VALOR_DOCUMENTO", 999}}); },
         QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. "
                        "Verifique!"),
         nullptr},
        {"no paying bank", [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", QVariant()}, {"VALOR", 10}}); },
         QStringLiteral("É necessário informar o Banco! "), nullptr},
        {"399/03 between accounts of 399",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 399}, {"MODALIDADE_PAGAMENTO", "03"},
                                {"CODIGO_BANCO_FORNECEDOR", 399}, {"VALOR", 10}}); },
         QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"), nullptr},
        {"399/01 to an account of 237",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 399}, {"MODALIDADE_PAGAMENTO", "01"},
                                {"CODIGO_BANCO_FORNECEDOR", 237}, {"VALOR", 10}}); },
         QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"), nullptr},
        {"409/02 to an account of 001",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 409}, {"MODALIDADE_PAGAMENTO", "02"},
                                {"CODIGO_BANCO_FORNECEDOR", 1}, {"VALOR", 10}}); },
         QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."), nullptr},
        {"409/02 to an account of 409",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 409}, {"MODALIDADE_PAGAMENTO", "02"},
                                {"CODIGO_BANCO_FORNECEDOR", 409}, {"VALOR", 10}}); },
         {}, nullptr},
        {"33/01 drops its barcode",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", "01"}, {"VALOR", 10},
                                {"CODIGO_BARRA_BOLETO", Arrecadacao6()}}); },
         {}, [this](int id) { EXPECT_EQ(linha(id, "CODIGO_BARRA_BOLETO"), (Rows{{QVariant()}})); }},
        {"756/17 drops the INSS code",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "17"}, {"VALOR", 10},
                                {"ID_PARAMETRO_PAGAMENTO_INSS", 1}, {"NUMERO_REFERENCIA_TRIBUTO", "77"}}); },
         {}, [this](int id) {
             // Code 17 loses both the INSS id and the reference, while code 16 in the next case
             // keeps the id. CODIGO_BANCO reads 756 although the case never set it.
             EXPECT_EQ(linha(id, "ID_PARAMETRO_PAGAMENTO_INSS, NUMERO_REFERENCIA_TRIBUTO, CODIGO_BANCO"),
                       (Rows{{QVariant(), QVariant(), 756}}));
         }},
        {"756/16 keeps it",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 756}, {"MODALIDADE_PAGAMENTO", "16"}, {"VALOR", 10},
                                {"ID_PARAMETRO_PAGAMENTO_INSS", 1}}); },
         {}, [this](int id) { EXPECT_EQ(linha(id, "ID_PARAMETRO_PAGAMENTO_INSS"), (Rows{{1}})); }},
        {"237/31 with account 1234-5",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", 237},
                                {"CONTA_CORRENTE_FORNECEDOR", "1234-5"}, {"VALOR", 10}, {"CODIGO_BARRA_BOLETO", Boleto1000}}); },
         QStringLiteral("Atenção! A Conta Corrente informada(1234-5) possui caracteres especiais. Verifique o cadastro de "
                        "Entidades!"),
         nullptr},
        {"237/31 with account 12345 gets both digits",
         [&](M& m) { define(m, {{"CODIGO_BANCO_MODALIDADE", 1}, {"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", 237},
                                {"CODIGO_AGENCIA_FORNECEDOR", "1234"}, {"CONTA_CORRENTE_FORNECEDOR", "12345"}, {"VALOR", 10},
                                {"CODIGO_BARRA_BOLETO", Boleto1000}}); },
         {}, [this](int id) {
             // The case gives branch 1234 and account 12345 without check digits. The save
             // computes both, and they are compared with the routine applied to the same two
             // numbers.
             EXPECT_EQ(linha(id, "DIGITO_AGENCIA_FORNECEDOR, DIGITO_CONTA_FORNECEDOR"),
                       (Rows{{Rotinas::DigitoModulo11Sete("1234"), Rotinas::DigitoModulo11Sete("12345")}}));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = ultima();
        nova(6004, [&](M& m) {
            c.prepara(m);
            if (!c.mensagem.isEmpty())
                user.expectMessage(c.mensagem);
            gui::click(*m.B_Grava);
            // Saving closes the window exactly when no message is expected. A refusal leaves it
            // open, and it then has to be left by hand before the title can be closed.
            EXPECT_EQ(m.ModalEnded(), c.mensagem.isEmpty());
            if (!m.ModalEnded())
                sai(m);
        });
        if (c.mensagem.isEmpty()) {
            ASSERT_GT(ultima(), antes);
            if (c.confere)
                c.confere(ultima());
            // Takes the stored row away again, so that the next case also starts with 549.25 open;
            // otherwise the cap on the title's value would begin to refuse amounts meant to pass.
            exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :1", {ultima()});
        } else {
            // A refused save must not have inserted anything, not even a row that only lacks the
            // field complained about.
            EXPECT_EQ(ultima(), antes);
        }
    }
    // The payee's document is checked only where the configuration asks for it.
    for (const auto& [validar, mensagem] : {std::pair{0, QString()}, {1, QStringLiteral("CNPJ do Favorecido inválido !")}}) {
        exec("UPDATE NORIX.CONFIG_NORIX SET VALIDAR_CNPJ_CPF = :1", {validar});
        nova(6004, [&](M& m) {
            define(m, {{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", "01"}, {"VALOR", 10},
                       {"TIPO_PESSOA_FAVORECIDO", "J"}, {"CNPJ_CPF_FAVORECIDO", "12345678000100"},
                       {"RAZAO_SOCIAL_FAVORECIDO", "X"}});
            if (!mensagem.isEmpty())
                user.expectMessage(mensagem);
            gui::click(*m.B_Grava);
            EXPECT_EQ(m.ModalEnded(), mensagem.isEmpty()) << validar;
            if (!m.ModalEnded())
                sai(m);
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The bank chooses the tab and the modality code the sub-page. Bank 237 is the exception that
// shows why the layout is part of each case: CNAB 240 and CNAB 400 lead to different tabs.
TEST_F(Modalidades, EachBankShowsItsOwnTabAndTheSubPageOfItsCode)
{
    struct Caso {
        int banco;
        const char* leiaute;
        const char* codigo;
        const char* esperado;
    };
    const Caso casos[] = {
        {1, "CNAB 240", "01", "TabBrasil:TabCreditoCCBB"},
        {1, "CNAB 240", "17", "TabBrasil:TabTributoBB"},
        {33, "CNAB 240", "11", "TabSantander:TabContasTributosComCodigoBarrasSantander"},
        {33, "CNAB 240", "25", "TabSantander:TabIpvaSantander"},
        {41, "CNAB 400", "31", "tabBanrisul:tabBanrisulTT"},
        {237, "CNAB 240", "45", "TabBradescoCNAB240:TabPix"},
        {237, "CNAB 400", "07", "TabBradesco:TabSheet_doc"},
        {341, "CNAB 240", "13", "TabItau:TabDupBancariaItau"},
        {356, "CNAB 240", "31", "TabReal:TabDupBancariaReal"},
        {399, "CNAB 400", "01", "TabHSBC:TabSheet1"},
        {409, "CNAB 400", "05", "TabUnibanco:TabTributoUnb"},
        {422, "CNAB 240", "COB", "tabSafra:tabSafraTitulo"},
        {637, "CNAB 240", "11", "tabSofisa:tabSofisaContasTributosComCodigoBarras"},
        {745, "CNAB 240", "081", "TabCitibank:TabDupBancariaCtb"},
        {756, "CNAB 240", "30", "TbSSicoob:TbSDupBancariaSicoob"},
    };
    nova(6004, [&](M& m) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.banco);
            // Order matters: the layout is stored and the code set before the bank is typed,
            // because leaving the bank's entry is the step that reads them and rebuilds the tabs.
            exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = :2", {c.leiaute, c.banco});
            campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QLatin1String(c.codigo));
            gui::typeAndLeave(*m.DBEdit2, QString::number(c.banco));
            EXPECT_EQ(abas(m), QLatin1String(c.esperado));
        }
        // The older Bradesco's TED CIP: its own caption and a read-only amount.
        exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 400' WHERE CODIGO_BANCO = 237");
        gui::typeAndLeave(*m.DBEdit2, "237");
        forma(*m.DBComboBox1, QStringLiteral("TED CIP"));
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO")->AsString(), "07");
        // The down key must not move the selection to the next form; the text afterwards is still
        // the one picked.
        gui::pressKey(*m.DBComboBox1, ui::VK_DOWN);   // the mouse only picks a form here
        EXPECT_EQ(m.DBComboBox1->Text(), "TED CIP");
        EXPECT_EQ(m.TabSheet_doc->Caption(), "TED CIP");
        EXPECT_TRUE(m.DBEdit1->ReadOnly());
        // HSBC's federal tax collection.
        gui::typeAndLeave(*m.DBEdit2, "399");
        forma(*m.DBComboBox2, QStringLiteral("Arrecadação de Tributos Federais"));
        EXPECT_EQ(m.TabSheet1->Caption(), "Arrecadação de Tributos Federeais");
        // A bank without a layout: every tab hidden and the focus kept.
        user.expectMessage(QStringLiteral("Banco não Localizado! Por favor, verifique!"));
        // An unknown bank gets the message and no tab at all, not the tab of the bank before it.
        gui::typeAndLeave(*m.DBEdit2, "999");
        EXPECT_EQ(abas(m), "");
        sai(m);
    });
}

// A table of codes against what their page must look like. The cases share one window and run in
// order, so a case also shows that what an earlier one hid, locked or renamed is put right again;
// the last case depends on the one before it for the same bank.
TEST_F(Modalidades, EachBanksCodeSetsItsPagesPanelsCaptionsAndFields)
{
    // An expectation: "+name" shown (a sub-page: its tab), "-name" hidden, "E name" / "D name"
    // enabled / disabled ("name#i" an option of a group), "name=text" a caption, "@FIELD=value" the record.
    struct Caso {
        int banco;
        // Empty stands for CNAB 400, which the loop fills in; only the cases of bank 237 name a
        // layout here.
        const char* leiaute;
        const char* codigo;
        // Goes into PAGAMENTO_FGTS before the page is built. The first two cases differ in nothing
        // else: with 1 the tax page is shown, with 0 it is hidden and the purpose turns from 22 to
        // 98.
        int fgts;
        std::initializer_list<const char*> esperado;
    };
    const Caso casos[] = {
        {1, "", "11", 1, {"+TabDupBancariaBB", "+TabTributoBB", "+pnlFGTSBB", "-pnlDataExercicioBB", "-pnlValorOutrasEntidadesBB",
                          "+ckPagFGTSBB", "-pnlDadosFavorecidoBB", "@FINALIDADE_DOC=22", "E rgTipoServicoDupBB"}},
        {1, "", "11", 0, {"+TabDupBancariaBB", "-TabTributoBB", "-pnlFGTSBB", "@FINALIDADE_DOC=98"}},
        {1, "", "31", 0, {"+TabDupBancariaBB", "D rgTipoServicoDupBB", "-ckPagFGTSBB"}},
        {1, "", "10", 0, {"+TabCreditoCCBB", "D dbeCodBancoForn", "D dbAgFornBB", "D dbDigCcFornBB", "E rgTipoServicoBB#0"}},
        {1, "", "05", 0, {"D rgTipoServicoBB#0", "E dbAgFornBB"}},
        {1, "", "02", 0, {"E dbeCodBancoForn", "D dbAgFornBB", "-ckPagFGTSBB"}},
        {1, "", "04", 0, {"-pnlTipoServPagBB", "E rgTipoServicoBB#0"}},
        {1, "", "17", 0, {"+TabTributoBB", "-TabCreditoCCBB", "lblExercicioBB=Exercício (MMAAAA)", "+pnlDataExercicioBB",
                          "+pnlValorOutrasEntidadesBB", "-pnlReceitaTributoBB", "-pnlFavorecidoBB"}},
        {1, "", "21", 0, {"lblExercicioBB=Exercício (MMAAAA) / N° Parcela", "+pnlIeTributoBB", "-pnlValorOutrasEntidadesBB"}},
        {33, "", "03", 0, {"+TabCreditoCCSantander", "+pnlTipoContaSantander", "+pnlCamaraCompensacaoSantander",
                           "E dbeCodBancoFornSantander", "+pnlObservacao"}},
        {33, "", "01", 0, {"-pnlTipoContaSantander", "+pnlTipoServicoSantander", "D dbeCodBancoFornSantander",
                           "D psqBancoSantander1"}},
        {33, "", "16", 0, {"+TabTributoSantander", "TabTributoSantander=Tributos e Impostos SEM código de barras - DARF avulso",
                           "lblExercicioSantander=Exercício (\"DDMMAAAA\")", "+pnlTipoServicoTributoSantander",
                           "E dbeReferenciaTributoSantander"}},
        {33, "", "17", 0, {"lblExercicioSantander=Exercício (\"MMAAAA\")", "D dbeReferenciaTributoSantander"}},
        {356, "", "17", 0, {"lblExercicio=Exercício (\"MMAAAA\")", "D dbeReferenciaTributo", "+pnlDataExercicio"}},
        {356, "", "19", 0, {"+TabTributoReal", "+pnlTipoServicoTributoReal", "-pnlDataExercicio", "-pnlValorOutrasEntidadesReal",
                            "lblExercicio=Exercício (\"MMAAAA\")"}},
        {356, "", "27", 0, {"+TabIpvaReal", "-TabTributoReal", "-pnlParcelaIpvaReal", "E dbeCodBancoFornReal"}},
        {356, "", "25", 0, {"+pnlParcelaIpvaReal"}},
        {356, "", "01", 0, {"D dbeCodBancoFornReal", "D psqBancoReal1", "E dbCcFornReal"}},
        {341, "", "45", 0, {"+tbPIX", "E cxTipoChave", "E memoChave", "D memoQRCode", "@FINALIDADE_DOC=20"}},
        {341, "", "47", 0, {"+tbPIX", "D cxTipoChave", "D memoChave", "E memoQRCode"}},
        {341, "", "17", 0, {"+TabTributoItau", "-tbPIX", "lblExercicioItau=Exercício (MMAAAA)", "+pnlDataExercicioItau",
                            "+pnlValorOutrasEntidadesItau", "+pnlTipoServicoTributoItau", "-pnlParcelaTributoItau",
                            "-pnlReceitaTributoItau", "-pnlHonorarioItau", "-pnlCodigoPagamento", "-pnlNumReferenciaItau",
                            "-pnlDadosFavorecidoItau", "+pnlFavorecidoItau"}},
        {341, "", "16", 0, {"+pnlCodigoPagamento", "+pnlNumReferenciaItau", "lblExercicioItau=Exercício (DDMMAAAA)"}},
        {341, "", "60", 0, {"+TabCreditoCCItau", "E rgTipoServicoItau#4", "D rgTipoServicoItau#0", "D rgTipoServicoItau#3",
                            "D rgTipoServicoDupItau#0"}},
        {341, "", "31", 0, {"+TabDupBancariaItau", "+pnlPagadorItau", "E rgTipoServicoDupItau#1", "D rgTipoServicoDupItau#2"}},
        {341, "", "13", 0, {"-pnlPagadorItau"}},
        {237, "CNAB 240", "04", 0, {"+TabCreditoCCBradesco", "-TabPix", "E rgTipoServicoBradesco#4", "D rgTipoServicoBradesco#0"}},
        {237, "CNAB 240", "45", 0, {"+TabPix", "-TabCreditoCCBradesco", "E DBM_chave_pix", "D DBM_pix_qrcode", "@FINALIDADE_DOC=1"}},
        {237, "CNAB 240", "10", 0, {"D dbAgFornBradesco", "D dbCcFornBradesco"}},
        {409, "", "", 0, {"D rgTipoServicoUnb#0", "D rgTipoServicoUnb#3", "E rgTipoServicoUnb#4", "E rgTipoServicoUnb#5",
                          "D rgCamaraCompensacaoUnb#2"}},
        {409, "", "01", 0, {"+TabCreditoCCUnb", "E rgCamaraCompensacaoUnb#2", "E rgTipoServicoUnb#0", "D rgTipoServicoUnb#4"}},
        {409, "", "07", 0, {"+TabTributoUnb", "+pnlTipoDocumentoTribUnb", "+psqCodPagGPSUnb", "-pnlReceitaTributoUnb",
                            "lblExercicioUnb=Exercício (AAAAMM)", "E dbeReferenciaTributoUnb"}},
        {409, "", "05", 0, {"-pnlTipoDocumentoTribUnb", "-psqCodPagGPSUnb", "+pnlReceitaTributoUnb", "D dbeReferenciaTributoUnb"}},
        {745, "", "073", 0, {"+TabCreditoCCCtb", "+pnlFilialCCCtb", "lblFilialCitiBank=CAMPINAS"}},
        {745, "", "071", 0, {"-pnlFilialCCCtb"}},
        {745, "", "081", 0, {"+TabDupBancariaCtb", "-TabCreditoCCCtb"}},
        // "1" is no code of any table: Banco do Brasil's pages stay as its last code ("21") left them.
        {1, "", "1", 0, {"+TabTributoBB"}},
    };
    // Reads one expectation by its first character. The field form "@" is tested before the
    // caption form, because both contain an equals sign.
    const auto confere = [](M& m, const QString& e) {
        if (e.startsWith(QLatin1Char('@'))) {
            const QString campo = e.mid(1).section(QLatin1Char('='), 0, 0);
            EXPECT_EQ(m.MainTable->FieldByName(campo)->AsString(), e.section(QLatin1Char('='), 1)) << e.toStdString();
            return;
        }
        // A caption can sit on a label or on a tab. A name that is neither, or that does not
        // exist, leaves the text empty, and the comparison then fails.
        if (e.contains(QLatin1Char('='))) {
            auto* c = m.FindComponent(e.section(QLatin1Char('='), 0, 0));
            QString legenda;
            if (auto* l = dynamic_cast<ui::TCustomLabel*>(c))
                legenda = l->Caption();
            else if (auto* t = dynamic_cast<ui::TTabSheet*>(c))
                legenda = t->Caption();
            EXPECT_EQ(legenda, e.section(QLatin1Char('='), 1)) << e.toStdString();
            return;
        }
        // The blank belongs to the prefix: "E " and "D " are two characters long while "+" and "-"
        // are one, hence the different cuts of the name.
        const bool habilitacao = e.startsWith(QLatin1String("E ")) || e.startsWith(QLatin1String("D "));
        QString nome = habilitacao ? e.mid(2) : e.mid(1);
        int opcao = -1;
        // "rgTipoServicoItau#4" means the option with index 4, counted from 0. Without a number
        // the state of the whole control is checked.
        if (nome.contains(QLatin1Char('#'))) {
            opcao = nome.section(QLatin1Char('#'), 1).toInt();
            nome = nome.section(QLatin1Char('#'), 0, 0);
        }
        auto* c = dynamic_cast<ui::TControl*>(m.FindComponent(nome));
        // Stops at a name the window does not have. The casts below need a real control, and an
        // option number needs a radio group.
        ASSERT_NE(c, nullptr) << nome.toStdString();
        if (habilitacao) {
            const bool ligado = opcao >= 0 ? static_cast<ui::TCustomRadioGroup*>(c)->Buttons(opcao)->Enabled() : c->Enabled();
            EXPECT_EQ(ligado, e.startsWith(QLatin1Char('E'))) << e.toStdString();
        } else if (auto* t = dynamic_cast<ui::TTabSheet*>(c)) {
            // For a page the question is whether its tab is offered. Its own visibility would also
            // depend on which page is in front at the moment.
            EXPECT_EQ(t->TabVisible(), e.startsWith(QLatin1Char('+'))) << e.toStdString();
        } else {
            EXPECT_EQ(c->Visible(), e.startsWith(QLatin1Char('+'))) << e.toStdString();
        }
    };
    nova(6004, [&](M& m) {
        // Two expected captions need these values: branch 004 appears as CAMPINAS beside the
        // Citibank entry, and the description ends the caption of Santander's tax page.
        campo(m, "CODIGO_FILIAL")->SetAsString(QStringLiteral("004"));
        campo(m, "DESCRICAO_MODALIDADE")->SetAsString(QStringLiteral("DARF avulso"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::to_string(c.banco) + " \"" + c.codigo + "\" FGTS " + std::to_string(c.fgts));
            exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = :2",
                 {*c.leiaute ? QString::fromLatin1(c.leiaute) : QStringLiteral("CNAB 400"), c.banco});
            // Reset for each case, so that a purpose expected as 98, 20 or 1 was set by this
            // case's page and does not remain from an earlier one.
            campo(m, "FINALIDADE_DOC")->SetAsFloat(22);
            campo(m, "PAGAMENTO_FGTS")->SetAsFloat(c.fgts);
            campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QLatin1String(c.codigo));
            // Leaving the bank's entry applies the layout, the FGTS mark and the code set above,
            // so it has to come last.
            gui::typeAndLeave(*m.DBEdit2, QString::number(c.banco));
            for (const char* e : c.esperado)
                confere(m, QString::fromUtf8(e));
        }
        sai(m);
    });
}

TEST_F(Modalidades, TheFgtsBoxShowsTheTaxPageAndMarksTheContributorOfANewRow)
{
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "1");
        forma(*m.dbFormaLancamento, QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
        auto& caixa = gui::find<ui::TDBCheckBox>(m, QStringLiteral("ckPagFGTSBB"));
        auto& tributo = gui::find<ui::TTabSheet>(m, QStringLiteral("TabTributoBB"));
        // The page is hidden before the box is touched, so that its appearance afterwards is the
        // work of the toggle.
        EXPECT_FALSE(tributo.TabVisible());
        gui::toggle(caixa);
        EXPECT_EQ(campo(m, "PAGAMENTO_FGTS")->AsFloat(), 1);
        EXPECT_EQ(campo(m, "TIPO_CONTRIBUINTE")->AsFloat(), 2);
        EXPECT_TRUE(tributo.TabVisible());
        // The purpose is set to 22 by hand, so that unchecking the box has something to change: it
        // must hide the page and turn the purpose into 98.
        campo(m, "FINALIDADE_DOC")->SetAsFloat(22);
        gui::toggle(caixa);
        EXPECT_FALSE(tributo.TabVisible());
        EXPECT_EQ(campo(m, "FINALIDADE_DOC")->AsFloat(), 98);
        sai(m);
    });
}

TEST_F(Modalidades, PaymentCodesGpsCodesAndCitibankBranchesAreLookedUp)
{
    // The demo's INSS codes: 2100 and 2208 (ids 1 and 2).
    const Rows inss = committed("SELECT CODIGO, ID_PARAMETRO_PAGAMENTO_INSS FROM NORIX_RH.PARAMETRO_PAGAMENTO_INSS ORDER BY 1");
    ASSERT_GE(inss.size(), 2u);
    // The two lowest codes; the second column of a row is the id that the record must take when
    // the code is typed.
    const QString valido = inss[0][0].toString(), outro = inss[1][0].toString();
    const QString naoLocalizado = QStringLiteral("Atenção! \nCódigo de Pagamento não localizado!");
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "341");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoItau")), QStringLiteral("DARF NORMAL"));
        auto& itau = dbedit(m, "dbtCodigoPagamentoItau");
        gui::typeAndLeave(itau, "0");   // nothing looked up, nothing said
        // A known code brings its id and its description into the record. The unknown one tried
        // next has to clear both, or the row would name one code and keep the id of another.
        gui::typeAndLeave(itau, valido);
        EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS")->AsString(), inss[0][1].toString());
        EXPECT_FALSE(campo(m, "DESCRICAO_PARAMETRO_PAG_INSS")->AsString().isEmpty());
        user.expectMessage(naoLocalizado).withType(ui::mtError);
        gui::typeAndLeave(itau, "9999");
        EXPECT_TRUE(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS")->IsNull());
        EXPECT_TRUE(campo(m, "DESCRICAO_PARAMETRO_PAG_INSS")->IsNull());
        // The search puts the chosen code in and resolves it.
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            // The column of codes is numeric here, so the text is converted before the search; the
            // branch list further down holds texts and is searched with the leading zero.
            EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Código"), outro.toInt()));
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        // F3 in the entry opens the search dialog, so its handler is queued first. The chosen code
        // is resolved to its id without the entry being left.
        gui::pressKey(itau, ui::VK_F3);
        EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS")->AsString(), inss[1][1].toString());
        // HSBC, unlike before, does not keep the id of the code it no longer names.
        gui::typeAndLeave(*m.DBEdit2, "399");
        forma(*m.DBComboBox2, QStringLiteral("Arrecadação de Tributos Federais"));
        auto& hsbc = dbedit(m, "DBEdit11");
        gui::typeAndLeave(hsbc, valido);
        EXPECT_EQ(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS")->AsString(), inss[0][1].toString());
        user.expectMessage(naoLocalizado).withType(ui::mtError);
        gui::typeAndLeave(hsbc, "9999");
        EXPECT_TRUE(campo(m, "ID_PARAMETRO_PAGAMENTO_INSS")->IsNull());
        forma(*m.DBComboBox2, QStringLiteral("Crédito Conta Corrente"));
        // The payment code belongs to the tax form only; a credit to an account hides its panel.
        EXPECT_FALSE(gui::find<ui::TPanel>(m, QStringLiteral("pnlCodigoPagamentoHSBC")).Visible());

        // Unibanco's GPS list: 76 codes by document type; 1007 picked, then its type.
        gui::typeAndLeave(*m.DBEdit2, "409");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoUnb")),
              QStringLiteral("Tributo - GPS (Guia da Previdência Social)"));
        // Both buttons, the one at the payment code and the one at the document type, must open
        // the same list. The number only decides which of them is pressed.
        for (const int coluna : {1, 3}) {
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
                auto& p = static_cast<TF_PesquisaGlobal&>(f);
                QStringList tipos;
                int linhas = 0;
                // A type is noted when it differs from the last one noted. Rows out of order would
                // make a type appear twice, so the comparison below proves both which types exist
                // and that the list is grouped by them.
                for (p.Query->First(); !p.Query->Eof(); p.Query->Next(), ++linhas)
                    if (tipos.isEmpty() || tipos.last() != p.Query->Fields(2)->AsString())
                        tipos << p.Query->Fields(2)->AsString();
                EXPECT_EQ(linhas, 76);
                EXPECT_EQ(tipos, (QStringList{"1", "2", "3", "6", "7", "8", "9"}));
                EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Código"), 1007));
                EXPECT_EQ(p.Query->Fields(1)->AsString(), "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP");
                gui::click(*p.B_OK);
                return ui::mrNone;
            });
            gui::click(gui::find<ui::TSpeedButton>(m, coluna == 1 ? QStringLiteral("psqCodPagGPSUnb")
                                                                  : QStringLiteral("psqTipoDocUnb")));
        }
        // The chosen row fills two fields at once, the code and the document type it belongs to.
        EXPECT_EQ(campo(m, "CODIGO_RECEITA_TRIBUTO")->AsString(), "1007");
        EXPECT_EQ(campo(m, "TIPO_DOCUMENTO")->AsString(), "7");

        // Citibank's branch of an administrative cheque, listed and named; an unknown one unnamed.
        gui::typeAndLeave(*m.DBEdit2, "745");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoCtb")), QStringLiteral("Cheque administrativo"));
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            EXPECT_EQ(p.Query->RecordCount(), 11);
            EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Código"), QStringLiteral("016")));
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        auto& filial = dbedit(m, "dbeFilialCitiBank");
        gui::pressKey(filial, ui::VK_F3);
        // The dialog only puts the branch code into the entry here; the name beside it is checked
        // after the entry has been left.
        gui::leave(filial);
        EXPECT_EQ(campo(m, "CODIGO_FILIAL")->AsString(), "016");
        EXPECT_EQ(gui::find<ui::TLabel>(m, QStringLiteral("lblFilialCitiBank")).Caption(), "RIBEIRÃO PRETO");
        gui::typeAndLeave(filial, "099");
        // An unknown branch is accepted without a message, but the name of the previous one must
        // not stay beside it.
        EXPECT_EQ(gui::find<ui::TLabel>(m, QStringLiteral("lblFilialCitiBank")).Caption(), "");
        sai(m);
    });
    EXPECT_EQ(erros, QStringList());
}

TEST_F(Modalidades, TheDatabaseListedBanksOfferTheirOwnFormsAndGiveANewRowItsDefaults)
{
    // Gives the supplier a PIX key, which the transfer below has to copy into the modality.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET TIPO_CHAVE = '02', CHAVE_PIX = 'PAGAR@VALE.COM.BR' WHERE CODIGO_FORNECEDOR = 501");
    const int antes = ultima();
    // Tells whether a page's tab is offered, whichever page is in front.
    const auto mostrada = [](M& m, const char* pagina) {
        return gui::find<ui::TTabSheet>(m, QLatin1String(pagina)).TabVisible();
    };
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "41");
        auto& lista = gui::find<ui::TDBLookupComboBox>(m, QStringLiteral("cmbBanrisulModalidade"));
        EXPECT_EQ(lista.ItemCount(), 14);   // Banrisul's own forms only
        auto& camara = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("rgpBanrisulCamaraCompensacao"));
        gui::choose(lista, QStringLiteral("DOC"));
        EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO")->AsString(), "03");
        EXPECT_EQ(campo(m, "DESCRICAO_MODALIDADE")->AsString(), "DOC");
        EXPECT_TRUE(mostrada(m, "tabBanrisulContaCorrente"));
        EXPECT_FALSE(mostrada(m, "tabBanrisulTT"));
        // The form decides the clearing house and locks the choice: 700 for a DOC, 018 for a TED
        // and 009 for a PIX transfer. A credit to an account leaves the choice to the user.
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "700");
        EXPECT_FALSE(camara.Enabled());
        EXPECT_EQ(campo(m, "FINALIDADE_TED")->AsString(), "5");
        EXPECT_EQ(campo(m, "COMP_TIPO_SERVICO")->AsString(), "01");
        gui::choose(lista, QStringLiteral("TED - Outra Titularidade"));
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "018");
        // A PIX transfer: the supplier's key, no account, the account locked by the real key.
        gui::choose(lista, QStringLiteral("Transferências via PIX"));
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "009");
        EXPECT_EQ(campo(m, "CHAVE_PIX")->AsString(), "PAGAR@VALE.COM.BR");
        EXPECT_EQ(campo(m, "TIPO_CHAVE")->AsString(), "02");
        // A transfer by key names no account, so the one proposed from the supplier is cleared and
        // its entry becomes read-only.
        EXPECT_TRUE(campo(m, "CONTA_CORRENTE_FORNECEDOR")->IsNull());
        EXPECT_TRUE(gui::find<ui::TDBRadioGroup>(m, QStringLiteral("ckb_Banrisul_tipo_chave_pix")).Enabled());
        EXPECT_TRUE(dbedit(m, "edtBanrisulContaCorrenteFornecedor").ReadOnly());
        EXPECT_FALSE(gui::find<ui::TSpeedButton>(m, QStringLiteral("btnBanrisulBancoFornecedor")).Enabled());
        auto& tipoChave = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
        gui::click(*tipoChave.Buttons(4));   // "Dados Bancários": the account is typed again
        EXPECT_FALSE(dbedit(m, "edtBanrisulContaCorrenteFornecedor").ReadOnly());
        EXPECT_TRUE(gui::find<ui::TSpeedButton>(m, QStringLiteral("btnBanrisulBancoFornecedor")).Enabled());
        // PIX in the clearing house is for a PIX transfer only.
        gui::choose(lista, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_TRUE(camara.Enabled());
        user.expectMessage(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
        // The third option is PIX, which does not go with a credit. The expected message must
        // come, and the first option is chosen again before the next bank.
        gui::click(*camara.Buttons(2));
        EXPECT_EQ(user.pendingExpectations(), 0);
        EXPECT_TRUE(campo(m, "CHAVE_PIX")->IsNull());
        gui::click(*camara.Buttons(0));

        // Sofisa: a boleto's barcode type goes when the form turns to a credit, a DOC's stays.
        gui::typeAndLeave(*m.DBEdit2, "637");
        auto& sofisa = gui::find<ui::TDBLookupComboBox>(m, QStringLiteral("cmbSofisaModalidade"));
        gui::choose(sofisa, QStringLiteral("Liquidação de Títulos do Próprio Banco"));
        EXPECT_TRUE(mostrada(m, "tabSofisaTT"));
        // Set by hand, so that the change of form has a type to drop. After a boleto form it must
        // go; the same step after a DOC must leave it alone.
        campo(m, "ID_TIPO_CODBAR")->SetAsFloat(1);
        gui::choose(sofisa, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_TRUE(campo(m, "ID_TIPO_CODBAR")->IsNull());
        gui::choose(sofisa, QStringLiteral("DOC"));
        campo(m, "ID_TIPO_CODBAR")->SetAsFloat(1);
        gui::choose(sofisa, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_EQ(campo(m, "ID_TIPO_CODBAR")->AsFloat(), 1);
        EXPECT_TRUE(campo(m, "CODIGO_COMPENSACAO")->IsNull());
        // Its tax page: the exercise by the code, the reference and payment code for a DARF Normal only.
        gui::choose(sofisa, QStringLiteral("Tributo - GPS (Guia da Previdência Social)"));
        EXPECT_TRUE(mostrada(m, "tabSofisaTributo"));
        EXPECT_EQ(gui::find<ui::TLabel>(m, QStringLiteral("LblExercicioSofisa")).Caption(), "Exercício (MMAAAA)");
        // The length follows the form of the period: six characters for a month and year, eight
        // for a DARF with its day.
        EXPECT_EQ(dbedit(m, "edtExercicioSofisa").MaxLength(), 6);
        EXPECT_FALSE(dbedit(m, "edtSofisaTributoNumeroReferencia").Visible());
        EXPECT_FALSE(gui::find<ui::TPanel>(m, QStringLiteral("pnlSofisaFavorecido")).Visible());
        gui::choose(sofisa, QStringLiteral("Tributo - DARF Normal"));
        EXPECT_EQ(dbedit(m, "edtExercicioSofisa").MaxLength(), 8);
        EXPECT_TRUE(dbedit(m, "edtSofisaTributoNumeroReferencia").Visible());
        gui::choose(sofisa, QStringLiteral("Pix QR-CODE"));
        EXPECT_TRUE(mostrada(m, "tabSofisaPIX"));
        // The QR code form opens its own memo and closes the one for the key, so that only one of
        // the two can be filled.
        EXPECT_TRUE(gui::find<ui::TDBMemo>(m, QStringLiteral("edt_sofisa_pix_qrcode")).Enabled());
        EXPECT_FALSE(gui::find<ui::TDBMemo>(m, QStringLiteral("edt_Sofisa_chave_pix")).Enabled());

        // Safra: a cheque has no clearing house; a DOC picks its own and locks it.
        gui::typeAndLeave(*m.DBEdit2, "422");
        auto& safra = gui::find<ui::TDBLookupComboBox>(m, QStringLiteral("cmbSafraModalidade"));
        gui::choose(safra, QStringLiteral("Cheque Administrativo"));
        EXPECT_FALSE(gui::find<ui::TPanel>(m, QStringLiteral("pnlSafraCamaraCompensacao")).Visible());
        EXPECT_EQ(gui::find<ui::TTabSheet>(m, QStringLiteral("tabSafraContaCorrente")).Caption(), "Cheque Administrativo");
        gui::choose(safra, QStringLiteral("DOC"));
        EXPECT_TRUE(gui::find<ui::TPanel>(m, QStringLiteral("pnlSafraCamaraCompensacao")).Visible());
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "01");
        // A DOC writes its clearing house, 01, and then locks the group, although the cheque
        // chosen just before had hidden the panel.
        EXPECT_FALSE(gui::find<ui::TDBRadioGroup>(m, QStringLiteral("rgpSafraCamaraCompensacao")).Enabled());
        EXPECT_EQ(campo(m, "TIPO_DOCUMENTO")->AsString(), "OUT");

        // Sicoob's TED, saved.
        gui::typeAndLeave(*m.DBEdit2, "756");
        gui::choose(gui::find<ui::TDBLookupComboBox>(m, QStringLiteral("DBLkC_ModalidadeSicoob")),
                    QStringLiteral("TED - Mesma Titularidade"));
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "018");
        // The payee's bank is typed after the form is chosen, since choosing a form may write that
        // field itself.
        gui::typeAndLeave(dbedit(m, "DBEdit156"), "341");
        campo(m, "VALOR")->SetAsFloat(100);
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    ASSERT_GT(ultima(), antes);
    // The payee, the supplier with its CNPJ, stays a company through every change of form.
    EXPECT_EQ(linha(ultima(), "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, CODIGO_COMPENSACAO, "
                              "FINALIDADE_TED, COMP_TIPO_SERVICO, TIPO_PESSOA_FAVORECIDO"),
              (Rows{{756, "43", "TED - Mesma Titularidade", "018", "5", "01", "J"}}));
}

// Presses save right after the key type, the key and the account type are entered, so the checks
// have to see the choices just made and not the values the supplier or the form proposed.
TEST_F(Modalidades, ABanrisulPixTransferIsCheckedAndStoredWithTheKeyTypeJustPicked)
{
    const int antes = ultima();
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "41");
        gui::choose(gui::find<ui::TDBLookupComboBox>(m, QStringLiteral("cmbBanrisulModalidade")),
                    QStringLiteral("Transferências via PIX"));
        auto& tipo = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
        // The second option is the e-mail key, stored as 02. The key is typed in small letters and
        // is expected in capitals in the stored row.
        gui::click(*tipo.Buttons(1));
        gui::typeAndLeave(gui::find<ui::TDBMemo>(m, QStringLiteral("edt_Banrisul_chave_pix")), QStringLiteral("pix@vale.com.br"));
        gui::click(*gui::find<ui::TDBRadioGroup>(m, QStringLiteral("ckb_Banrisul_tipo_conta_pix")).Buttons(0));
        campo(m, "VALOR")->SetAsFloat(100);
        campo(m, "EXERCICIO")->SetAsString(QStringLiteral("12122026"));   // the longest period a tax asks for
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    ASSERT_GT(ultima(), antes);
    // The period of eight characters comes back whole, and the account type picked as the first
    // option is stored as 01.
    EXPECT_EQ(linha(ultima(), "MODALIDADE_PAGAMENTO, CODIGO_COMPENSACAO, TIPO_CHAVE, CHAVE_PIX, TIPO_CONTA, EXERCICIO"),
              (Rows{{"45", "009", "02", "PIX@VALE.COM.BR", "01", "12122026"}}));
}

// On this tab the DOC/TED type is kept in CAMPO_LIVRE, and it decides which of two groups of
// purposes is shown. Leaving an entry fills in what is still empty, so the test moves the focus in
// and out instead of only setting values.
TEST_F(Modalidades, TheOlderBradescosDocTedTypeChoosesThePurposesOfferedAndAnHourAsksForAType)
{
    exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 400' WHERE CODIGO_BANCO = 237");
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "237");
        auto& tipo = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("AdrockRadioGroup2"));
        auto& completa = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("AdrockRadioGroup3"));
        auto& doTitulo = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("AdrockRadioGroup4"));
        auto& hora = dbedit(m, "AdrockDBDateTimeEdit4");
        forma(*m.DBComboBox1, QStringLiteral("DOC - Documento Ordem de Crédito"));
        EXPECT_TRUE(completa.Visible());
        EXPECT_FALSE(doTitulo.Visible());
        EXPECT_FALSE(hora.Visible());
        forma(*m.DBComboBox1, QStringLiteral("TED STR"));
        EXPECT_TRUE(hora.Visible());
        // With no type chosen, leaving the hour has to supply one, and that is "C".
        campo(m, "CAMPO_LIVRE")->Clear();
        gui::focus(hora);
        gui::leave(hora);
        EXPECT_EQ(campo(m, "CAMPO_LIVRE")->AsString(), "C");
        // "D": the two purposes of the title's own.
        gui::click(*tipo.Buttons(1));
        EXPECT_FALSE(completa.Visible());
        EXPECT_TRUE(doTitulo.Visible());
        // Emptied first, because leaving the type proposes purpose 1 only to be seen where none is
        // left over.
        campo(m, "FINALIDADE_DOC")->Clear();
        gui::focus(tipo);
        gui::leave(tipo);
        EXPECT_EQ(campo(m, "FINALIDADE_DOC")->AsFloat(), 1);
        gui::click(*doTitulo.Buttons(1));
        gui::focus(doTitulo);
        gui::leave(doTitulo);
        // The choice in this group goes to the title, which receives 12, while the purpose of the
        // modality stays at 1.
        EXPECT_EQ(finalidadeDoTitulo(), 12);
        EXPECT_EQ(campo(m, "FINALIDADE_DOC")->AsFloat(), 1);
        // "C": the whole list; leaving it proposes an individual current account.
        gui::click(*tipo.Buttons(0));
        EXPECT_TRUE(completa.Visible());
        // Leaving the full list of purposes overwrites this savings account with "01".
        campo(m, "TIPO_CONTA")->SetAsString(QStringLiteral("2"));
        gui::focus(completa);
        gui::leave(completa);
        EXPECT_EQ(campo(m, "TIPO_CONTA")->AsString(), "01");
        // HSBC's credit with no purpose pays a supplier.
        gui::typeAndLeave(*m.DBEdit2, "399");
        forma(*m.DBComboBox2, QStringLiteral("Crédito Conta Corrente"));
        // Cleared so that leaving the account type shows the default of this form, 20.
        campo(m, "FINALIDADE_DOC")->Clear();
        auto& conta = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("AdrockDBRadioGroup6"));
        gui::focus(conta);
        gui::leave(conta);
        EXPECT_EQ(campo(m, "FINALIDADE_DOC")->AsFloat(), 20);
        sai(m);
    });
}

// Covers the two directions of the supplier's account: a new modality starts with the whole
// account copied in, and an existing PIX transfer loses it as soon as its window opens.
TEST_F(Modalidades, ANewModalityTakesTheSuppliersAccountAndPixClearsIt)
{
    // 6004's supplier: bank 341, branch 0450-0, account 11223-4, a savings account.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET TIPO_CONTA = '2' WHERE CODIGO_FORNECEDOR = 501");
    nova(6004, [&](M& m) {
        // The check digits have their own columns, so branch 0450-0 and account 11223-4 are
        // compared in two parts each.
        for (const auto& [c, v] : {std::pair{"CODIGO_BANCO_FORNECEDOR", "341"}, {"CODIGO_AGENCIA_FORNECEDOR", "0450"},
                                   {"DIGITO_AGENCIA_FORNECEDOR", "0"}, {"CONTA_CORRENTE_FORNECEDOR", "11223"},
                                   {"DIGITO_CONTA_FORNECEDOR", "4"}, {"TIPO_CONTA", "2"}})
            EXPECT_EQ(campo(m, c)->AsString(), QLatin1String(v)) << c;
        sai(m);
    });
    // An existing PIX transfer loses the account and the QR code at once; its description, stored
    // with the tab an older version added, still shows its entry.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR_MODALIDADE SET DESCRICAO_MODALIDADE = 'Pix Transferência' || CHR(9) "
         "WHERE ID_TITULO_PAGAR_MODALIDADE = 12");
    // Set before the window opens, since the form is looked for in the list of the CNAB 240 tab.
    exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 240' WHERE CODIGO_BANCO = 237");
    muda(6003, 12, [&](M& m) {
        EXPECT_EQ(gui::find<ui::TCustomComboBox>(m, QStringLiteral("DBCBFormaLancamentoBradesco")).Text(), "Pix Transferência");
        EXPECT_TRUE(campo(m, "CODIGO_BANCO_FORNECEDOR")->IsNull());
        EXPECT_TRUE(campo(m, "CONTA_CORRENTE_FORNECEDOR")->IsNull());
        // Only the account goes. The key is what the transfer pays by and has to stay.
        EXPECT_EQ(campo(m, "CHAVE_PIX")->AsString(), "45678912000155");
        sai(m);
    });
}

// A 10 % discount on 1.234,56 leaves a net value of 1.111,104: a modality of 1.111,10 covers it to
// the cent, and "Adiciona" is not offered for the tenth of a cent left.
TEST_F(Modalidades, ATitleCoveredToTheCentOffersNoFurtherModality)
{
    // Dates are counted from today, so the due date and the last day of the discount stay in the
    // future whenever the test runs.
    const auto dia = [](int dias) { return core::DateToStr(core::TDateTime(core::Date().value + dias)); };
    QVariant chave;
    novo([&](D& d) {
        // The key is known while the title is still being typed; it is kept to find the title in
        // the database after the windows have closed.
        chave = d.MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR")->Value();
        gui::typeAndLeave(*d.DBEdit2, "501");
        gui::typeAndLeave(*d.DBEdit1, "NF-910");
        gui::typeAndLeave(*d.DBDateEdit3, dia(30));
        gui::typeAndLeave(*d.DBEdit7, "1234,56");
        gui::typeAndLeave(*d.AdrockDBCalcEdit4, "10");
        // The discount holds until day 10 and is therefore still in force today. Without it the
        // title would cost 1234.56 and the button would rightly stay enabled.
        gui::typeAndLeave(*d.DBDateEdit4, dia(10));
        d.PageControl1->ClickTab(d.TabSheet4);
        ASSERT_TRUE(d.SpeedButton1->Enabled());
        naJanela([&](M& m) {
            gui::typeAndLeave(*m.DBEdit2, "341");
            forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoItau")),
                  QStringLiteral("CRÉDITO EM CONTA CORRENTE NO ITAÚ"));
            gui::typeAndLeave(dbedit(m, "dbValorItau"), "1111,10");
            gui::click(*m.B_Grava);
            EXPECT_TRUE(m.ModalEnded());
        });
        gui::click(*d.SpeedButton1);
        EXPECT_TRUE(abriu_);
        // What is left is 1111.104 - 1111.10 = 0.004, less than half a cent. Comparing the
        // unrounded amounts would still offer another modality.
        EXPECT_FALSE(d.SpeedButton1->Enabled());
        // Here the title itself is saved, unlike in naPagina, because it does not exist in the
        // database yet.
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(committed("SELECT M.VALOR, T.VALOR_CARTEIRA FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M, NORIX_FIN.TITULO_PAGAR T "
                        "WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_TITULO_PAGAR = :1",
                        {chave}),
              (Rows{{1111.10, 0}}));
}

// Two stations pay what is left of title 6004 (549,25) at once: both are offered it, the first save
// stores it, the second is refused by the cap on what the database holds by then, and the title is
// paid once.
TEST_F(Modalidades, TwoStationsPayingTheRestOfATitleStoreItOnce)
{
    const int antes = ultima();
    // Both stations take the same steps. The check of 549.25 at the start shows that each was
    // offered the full rest before either of them saved.
    const auto credito = [](M& m) {
        EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 549.25);
        gui::typeAndLeave(*m.DBEdit2, "341");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoItau")),
              QStringLiteral("CRÉDITO EM CONTA CORRENTE NO ITAÚ"));
    };
    const QString cap = QStringLiteral("O valor a pagar não pode ser maior que o valor do título!");
    nova(6004, [&](M& m) {
        credito(m);
        // The second station works while the first one's window is still open with its proposal.
        // That makes the proposal out of date by the time the first presses save.
        naOutraEstacao([&](TF_Titulo_Pagar& outra) {
            ASSERT_TRUE(outra.MainTable->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 6004));
            user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
                auto& d = static_cast<D&>(f);
                d.PageControl1->ClickTab(d.TabSheet4);
                // Queued inside the handler of the title window, since the modality window opens
                // from there. The handler for that title window is queued in turn before the
                // button that opens it.
                naJanela([&](M& m2) {
                    credito(m2);
                    gui::click(*m2.B_Grava);
                    EXPECT_TRUE(m2.ModalEnded());
                });
                gui::click(*d.SpeedButton1);
                EXPECT_TRUE(abriu_);
                EXPECT_FALSE(d.SpeedButton1->Enabled());   // nothing left there
                saiSemGravar(d);
                return ui::mrNone;
            });
            gui::click(*outra.B_Altera);
        });
        // The cap has to be measured against what the database holds now, 1000, and not against
        // the 450.75 known when this window opened.
        user.expectMessage(cap);
        gui::click(*m.B_Grava);
        // Checks at once that the refusal was shown, before the question about unsaved data is
        // added to the expectations.
        user.verify();
        EXPECT_FALSE(m.ModalEnded());
        sai(m);
    });
    EXPECT_EQ(committed("SELECT COUNT(*), SUM(VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6004 AND ID_TITULO_PAGAR_MODALIDADE > :1",
                        {antes}),
              (Rows{{1, 549.25}}));
    // 450.75 from before and one payment of 549.25 make 1000 to the cent; a second payment stored
    // would make it 1549.25.
    EXPECT_EQ(committed("SELECT SUM(VALOR) FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 6004"),
              (Rows{{1000.0}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A title typed from "Novo" is not in the database when its modality page opens: its first
// modality still proposes what the title costs, not nothing.
TEST_F(Modalidades, ANewTitlesFirstModalityProposesItsWholeValue)
{
    // Takes the key while the title is being typed, because nothing can be looked up in the
    // database until the title is saved.
    QVariant chave;
    novo([&](D& d) {
        chave = d.MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR")->Value();
        gui::typeAndLeave(*d.DBEdit2, "501");
        gui::typeAndLeave(*d.DBEdit1, "NF-911");
        gui::typeAndLeave(*d.DBDateEdit3, core::DateToStr(core::TDateTime(core::Date().value + 30)));
        gui::typeAndLeave(*d.DBEdit7, "1580");
        d.PageControl1->ClickTab(d.TabSheet4);
        naJanela([&](M& m) {
            EXPECT_EQ(campo(m, "VALOR")->AsFloat(), 1580);
            gui::typeAndLeave(*m.DBEdit2, "341");
            forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoItau")),
                  QStringLiteral("CRÉDITO EM CONTA CORRENTE NO ITAÚ"));
            // The modality is saved first and the title after it, so the modality window has to
            // accept a title that the database does not know yet.
            gui::click(*m.B_Grava);
            EXPECT_TRUE(m.ModalEnded());
        });
        gui::click(*d.SpeedButton1);
        EXPECT_TRUE(abriu_);
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(committed("SELECT VALOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :1", {chave}),
              (Rows{{1580}}));
}

TEST_F(Modalidades, ATitleOpenedToBeLookedAtWritesNothing)
{
    // Title 6003 was seen ("V"): the list opens it for view; its portfolio value would change.
    const Rows antes = committed("SELECT VALOR_CARTEIRA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    listaTudo();
    posiciona(6003);
    user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
        auto& d = static_cast<D&>(f);
        // False marks a title opened for view only. Opening the modality page would recompute the
        // portfolio value, and the browse state below shows that the record was not put into
        // editing for it.
        EXPECT_FALSE(d.AtivaOuDesativa);
        d.PageControl1->ClickTab(d.TabSheet4);
        EXPECT_EQ(d.Titulo()->State(), db::dsBrowse);
        // Closes without an expected question: a pending change would make the window ask whether
        // to save.
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*lista().B_Altera);
    EXPECT_EQ(committed("SELECT VALOR_CARTEIRA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003"), antes);
}

TEST_F(Modalidades, TheSuppliersAccountUpdateNeedsTheRightAndLeavesATrace)
{
    // A function and not a stored result, because the supplier is read again after each step and
    // has to show the state at that moment.
    const auto fornecedor = [this] {
        return committed("SELECT CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_CORRENTE, "
                         "TIPO_CHAVE, CHAVE_PIX FROM NORIX_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 501");
    };
    const auto trilha = [this] {
        return committed("SELECT FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX WHERE ACTION = 'Atualizar Fornecedor'");
    };
    const QString pergunta = QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente "
                                            "no cadastro do fornecedor?");
    // The reference for the two attempts that must change nothing, the one that fails and the one
    // that is declined.
    const Rows original = fornecedor();
    // Title 6004's credit through Banco do Brasil: its account goes to the supplier.
    muda(6004, 14, [&](M& m) {
        // A branch with a hyphen is confirmed but cannot be written: the question comes first,
        // then the message of the failure. Both are queued in that order.
        gui::typeAndLeave(dbedit(m, "dbAgFornBB"), "12-3");
        user.expectMessage(pergunta).answer(ui::mrYes);
        user.expectMessage(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"));
        gui::click(*m.B_AtualizaCadForn);
        EXPECT_EQ(user.pendingExpectations(), 0);
        gui::typeAndLeave(dbedit(m, "dbAgFornBB"), "777");
        // Declined although the data is now right, so only the answer keeps the supplier as it
        // was. The comparison also covers the failed attempt before it.
        user.expectMessage(pergunta).answer(ui::mrNo);
        gui::click(*m.B_AtualizaCadForn);
        EXPECT_EQ(fornecedor(), original);
        user.expectMessage(pergunta).answer(ui::mrYes);
        user.expectMessage(QStringLiteral("Dados atualizados!"));
        gui::click(*m.B_AtualizaCadForn);
        sai(m);
    });
    // The supplier now has the bank of the modality, 1, with branch 777; the key columns are still
    // empty, as this credit has no PIX key.
    EXPECT_EQ(fornecedor(), (Rows{{1, "777", "0", "11223", "4", QVariant(), QVariant()}}));
    // A single row is expected: neither the failed nor the declined attempt may leave a trace.
    EXPECT_EQ(trilha(), (Rows{{"TF_Titulo_Pagar_Detalhe_Modalidade", "Atualizar Fornecedor",
                               "Conta do fornecedor 501: banco 1, agência 777-0, conta 11223-4"}}));
    // Without the right to change, nothing of the title's modalities opens for change.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 0, 1, 0)");
    listaTudo();
    posiciona(6004);
    user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
        auto& d = static_cast<D&>(f);
        d.PageControl1->ClickTab(d.TabSheet4);
        // The lock already acts on the page: with the button disabled the modality window, and
        // with it the update of the supplier, cannot be reached from here.
        EXPECT_FALSE(d.SpeedButton2->Enabled());
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*lista().B_Altera);
    EXPECT_EQ(fornecedor(), (Rows{{1, "777", "0", "11223", "4", QVariant(), QVariant()}}));
    EXPECT_EQ(trilha().size(), 1);
}

// The key comes from the supplier and not from the keyboard, so no entry was left and no check on
// leaving has run. Saving and copying back must each check it on their own.
TEST_F(Modalidades, AKeyFilledFromTheSupplierIsCheckedBeforeItIsSavedOrCopiedBack)
{
    // 6004's supplier holds a CPF/CNPJ key one digit short; a PIX transfer takes it as it is.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET TIPO_CHAVE = '03', CHAVE_PIX = '4567891200015' WHERE CODIGO_FORNECEDOR = 501");
    exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 240' WHERE CODIGO_BANCO = 237");
    const auto fornecedor = [this] {
        return committed("SELECT TIPO_CHAVE, CHAVE_PIX FROM NORIX_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 501");
    };
    const QString curta = QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    const int antes = ultima();
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "237");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("DBCBFormaLancamentoBradesco")), QStringLiteral("Pix Transferência"));
        EXPECT_EQ(campo(m, "CHAVE_PIX")->AsString(), "4567891200015");
        campo(m, "VALOR")->SetAsFloat(100);
        user.expectMessage(curta);
        gui::click(*m.B_Grava);
        EXPECT_FALSE(m.ModalEnded());
        user.expectMessage(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente "
                                          "no cadastro do fornecedor?"))
            .answer(ui::mrYes);
        // The question is answered with yes and only then is the key refused, so the two messages
        // are expected in this order.
        user.expectMessage(curta);
        gui::click(*m.B_AtualizaCadForn);
        EXPECT_EQ(user.pendingExpectations(), 0);
        // Corrects the key in the modality only. The save then passes, while the supplier keeps
        // the short key, as the check after the window shows.
        gui::typeAndLeave(gui::find<ui::TDBMemo>(m, QStringLiteral("DBM_chave_pix")), QStringLiteral("45678912000155"));
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(fornecedor(), (Rows{{"03", "4567891200015"}}));
    // A refused update may not be recorded as one that was made.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX.LOG_NORIX WHERE ACTION = 'Atualizar Fornecedor'"), (Rows{{0}}));
    ASSERT_GT(ultima(), antes);
    EXPECT_EQ(linha(ultima(), "MODALIDADE_PAGAMENTO, TIPO_CHAVE, CHAVE_PIX"), (Rows{{"45", "03", "45678912000155"}}));
}

// The save joins the transaction the caller has open and must not commit it. The two rounds show
// both ends: a return that is given up takes the modality with it, one that is completed keeps it.
TEST_F(Modalidades, InAGoodsReturnTheSaveBelongsToTheReturnsTransaction)
{
    // Tells the list that it is being used by a goods return; without it the window would commit
    // its own save.
    lista().utiliza_devolucao = 1;
    const QString sql = QStringLiteral("SELECT VALOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 14");
    for (const bool concluida : {false, true}) {
        // Opened before the window and ended at the end of the round. In the first round it goes
        // out of scope without Commit, which gives up the 250.
        db::Transaction devolucao(*database);
        muda(6004, 14, [&](M& m) {
            gui::typeAndLeave(dbedit(m, "dbValorBB"), "250");
            gui::click(*m.B_Grava);
            EXPECT_TRUE(m.ModalEnded());
        });
        EXPECT_EQ(erros, QStringList());
        // Stored where the return works, and nowhere else until the return ends.
        EXPECT_EQ(rows(sql), (Rows{{250}}));
        // The other session still sees 300. In the second round this also proves that nothing of
        // the first round was kept.
        EXPECT_EQ(committed(sql), (Rows{{300}}));
        if (concluida)
            devolucao.Commit();
    }
    EXPECT_EQ(committed(sql), (Rows{{250}}));
}

// Picks one entry of a bank's fixed list and checks the code it writes and the fields it presets.
// Each case gets a new window that is left without saving, so the cases do not affect one another.
TEST_F(Modalidades, EachFixedListWritesTheCodeOfItsEntryWithItsDefaults)
{
    struct Caso {
        int banco;
        const char* lista;
        const char* entrada;
        const char* codigo;
        // An empty text means that the field must come out empty, which is how a value cleared by
        // the entry is checked.
        std::initializer_list<std::pair<const char*, const char*>> campos;   // what the entry leaves in the row
    };
    const Caso casos[] = {
        {356, "dbFormaLancamentoReal", "Crédito em Conta Corrente", "01", {{"CODIGO_BANCO_FORNECEDOR", "356"}}},
        {356, "dbFormaLancamentoReal", "Tributo - DPVAT SP", "27",
         {{"FINALIDADE_DOC", "22"}, {"NUMERO_PARCELA_NOTIFICACAO", "5"}}},
        {409, "dbFormaLancamentoUnb", "Crédito em Conta Corrente do Unibanco", "02",
         {{"CODIGO_BANCO_FORNECEDOR", "409"}, {"CODIGO_COMPENSACAO", "5"}, {"FINALIDADE_DOC", "2"}}},
        {409, "dbFormaLancamentoUnb", "Tributo - DARF Simples", "05",
         {{"TIPO_CONTRIBUINTE", "1"}, {"FINALIDADE_DOC", "6"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}}},
        {745, "dbFormaLancamentoCtb", "Cheque administrativo", "073", {{"CODIGO_FILIAL", "004"}}},
        {745, "dbFormaLancamentoCtb", "TED (novo)", "083", {{"CODIGO_FILIAL", ""}}},
        {341, "dbFormaLancamentoItau", "DOC \"D\"", "07", {{"FINALIDADE_DOC", "20"}}},
        {341, "dbFormaLancamentoItau", "PIX TRANSFERÊNCIA", "45",
         {{"CHAVE_PIX", "FINANCEIRO@EMBALAGENS.COM.BR"}, {"TIPO_CHAVE", "02"}, {"CODIGO_BANCO_FORNECEDOR", ""}}},
        {237, "DBCBFormaLancamentoBradesco", "Tributo - IPVA", "25", {{"DESCRICAO_MODALIDADE", "Tributo - IPVA"}}},
        {237, "DBCBFormaLancamentoBradesco", "Liquidação de Títulos do Próprio Banco", "30", {{"FINALIDADE_DOC", "1"}}},
        {399, "DBComboBox2", "Crédito Conta Corrente", "01", {{"CODIGO_BANCO_FORNECEDOR", "399"}, {"TIPO_CONTA", "1"}}},
        {399, "DBComboBox2", "Arrecadação de Tributos Federais", "34", {{"FINALIDADE_DOC", "95"}}},
        {1, "dbFormaLancamento", "Tributo - DARF Simples", "18",
         // The tax page shows no payee: the person type the form proposes is cleared with the payee.
         {{"FINALIDADE_DOC", "98"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}, {"TIPO_PESSOA_FAVORECIDO", ""}}},
    };
    // The supplier's key stands ready, so that the PIX entry of the Itaú list has something to
    // copy.
    exec("UPDATE NORIX_MAT.FORNECEDOR SET TIPO_CHAVE = '02', CHAVE_PIX = 'FINANCEIRO@EMBALAGENS.COM.BR' "
         "WHERE CODIGO_FORNECEDOR = 501");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " " + c.entrada);
        nova(6004, [&](M& m) {
            gui::typeAndLeave(*m.DBEdit2, QString::number(c.banco));
            // Puts the fields into a known state after the bank is typed and before the entry is
            // picked. Values copied from the supplier are removed, so a bank or key found later
            // was written by the entry.
            campo(m, "CODIGO_BANCO_FORNECEDOR")->Clear();
            // The opposite preparation: the branch is filled so that the administrative cheque can
            // be seen to keep it and the TED to clear it.
            campo(m, "CODIGO_FILIAL")->SetAsString(QStringLiteral("004"));
            campo(m, "CHAVE_PIX")->Clear();
            campo(m, "TIPO_CHAVE")->Clear();
            forma(gui::find<ui::TCustomComboBox>(m, QLatin1String(c.lista)), QString::fromUtf8(c.entrada));
            EXPECT_EQ(campo(m, "MODALIDADE_PAGAMENTO")->AsString(), QLatin1String(c.codigo));
            for (const auto& [nome, valor] : c.campos)
                EXPECT_EQ(campo(m, nome)->AsString(), QString::fromUtf8(valor)) << nome;
            sai(m);
        });
    }
}

// The notice depends on the payee's bank in the record. The form is therefore picked twice: once
// with the supplier's bank, 341, and once after the first pick has changed it to 33.
TEST_F(Modalidades, SantanderAsksForItsOwnAccountOnlyWhenThePayeeHasNone)
{
    const QString aviso = QStringLiteral("Atenção !\n\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para "
                                         "efetuar o pagamento!!");
    nova(6004, [&](M& m) {
        gui::typeAndLeave(*m.DBEdit2, "33");
        auto& lista = gui::find<ui::TCustomComboBox>(m, QStringLiteral("dbFormaLancamentoSantander"));
        // The supplier banks at Itaú: the notice, and Santander is set.
        user.expectMessage(aviso).withCaption(QStringLiteral(".:: Somente Transferência Bancária ::."));
        forma(lista, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR")->AsFloat(), 33);
        EXPECT_EQ(campo(m, "CODIGO_COMPENSACAO")->AsString(), "000");
        // Already Santander: no notice (the number compared, not "33" with "033").
        forma(lista, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_EQ(user.pendingExpectations(), 0);
        // Another entry brings the supplier's bank back.
        forma(lista, QStringLiteral("Crédito em Conta Poupança"));
        // The bank set for the first form must not stay behind: a form that may pay elsewhere gets
        // 341 back, together with its name.
        EXPECT_EQ(campo(m, "CODIGO_BANCO_FORNECEDOR")->AsFloat(), 341);
        EXPECT_EQ(campo(m, "BANCO_CREDITO")->AsString(), "Itaú");
        sai(m);
    });
}

// Goes through the four kinds of key in one window. The option picked decides which characters are
// taken, what is checked on leaving and whether the text is put into capitals; only the last key
// is stored.
TEST_F(Modalidades, PixKeysAreFilteredCheckedAndUpperCasedAndAQrCodeKeptAsTyped)
{
    const int antes = ultima();
    nova(6004, [&](M& m) {
        // The layout is read when the bank is left, so it can still be changed inside the open
        // window as long as the bank has not been typed.
        exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 240' WHERE CODIGO_BANCO = 237");
        gui::typeAndLeave(*m.DBEdit2, "237");
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("DBCBFormaLancamentoBradesco")), QStringLiteral("Pix Transferência"));
        EXPECT_EQ(abas(m), "TabBradescoCNAB240:TabPix");
        auto& tipo = gui::find<ui::TDBRadioGroup>(m, QStringLiteral("cxDBRG_tipo_chave_pix"));
        auto& chave = gui::find<ui::TDBMemo>(m, QStringLiteral("DBM_chave_pix"));
        auto& qr = gui::find<ui::TDBMemo>(m, QStringLiteral("DBM_pix_qrcode"));
        // A QR code's payload keeps its case: its URL and txid are case-sensitive. The QR code
        // takes no key, a key transfer no QR code.
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("DBCBFormaLancamentoBradesco")), QStringLiteral("Pix QR-CODE"));
        EXPECT_FALSE(chave.Enabled());
        EXPECT_FALSE(tipo.Enabled());
        const QString payload = QStringLiteral("00020126580014br.gov.bcb.pix0136a1B2c3D4-txid5204000053039865802BR");
        gui::typeAndLeave(qr, payload);
        // The mixed case has to come back unchanged. The capitals applied to keys would alter the
        // payload.
        EXPECT_EQ(campo(m, "PIX_QRCODE")->AsString(), payload);
        forma(gui::find<ui::TCustomComboBox>(m, QStringLiteral("DBCBFormaLancamentoBradesco")), QStringLiteral("Pix Transferência"));
        EXPECT_FALSE(qr.Enabled());
        EXPECT_TRUE(chave.Enabled());
        EXPECT_EQ(campo(m, "FINALIDADE_DOC")->AsFloat(), 1);   // " Crédito em Conta"
        // A phone: digits only, +55 in front.
        tipo.SetItemIndex(0);
        // The letter and the hyphen are dropped while typing, leaving 419, and the country code is
        // put in front: +55419. The text is read before the entry is left.
        gui::type(chave, QStringLiteral("4a1-9"));
        EXPECT_EQ(chave.Text(), "+55419");
        gui::leave(chave);
        // A CPF/CNPJ of 12 digits is refused, 14 taken.
        tipo.SetItemIndex(2);
        user.expectMessage(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
        gui::typeAndLeave(chave, QStringLiteral("123456789012"));
        // Follows the refusal of 12 digits in the same entry and must pass without a message.
        gui::typeAndLeave(chave, QStringLiteral("45678912000155"));
        // An e-mail needs its @ and is stored in upper case.
        tipo.SetItemIndex(1);
        user.expectMessage(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
        // A key that is right but for the missing @, so that only this rule can refuse it.
        gui::typeAndLeave(chave, QStringLiteral("financeiro.embalagens.com.br"));
        gui::typeAndLeave(chave, QStringLiteral("financeiro@embalagens.com.br"));
        EXPECT_EQ(campo(m, "CHAVE_PIX")->AsString(), "FINANCEIRO@EMBALAGENS.COM.BR");
        // A random key too.
        tipo.SetItemIndex(3);
        gui::typeAndLeave(chave, QStringLiteral("a1b2c3d4-e5f6"));
        EXPECT_EQ(campo(m, "CHAVE_PIX")->AsString(), "A1B2C3D4-E5F6");
        // The one-digit account type is expected as 01 in the stored row, so the save brings it to
        // two digits.
        campo(m, "TIPO_CONTA")->SetAsString(QStringLiteral("1"));
        campo(m, "FINALIDADE_DOC")->SetAsFloat(1);
        campo(m, "VALOR")->SetAsFloat(100);
        gui::click(*m.B_Grava);
        EXPECT_TRUE(m.ModalEnded());
    });
    ASSERT_GT(ultima(), antes);
    EXPECT_EQ(linha(ultima(), "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, TIPO_CHAVE, CHAVE_PIX, TIPO_CONTA"),
              (Rows{{237, "45", "04", "A1B2C3D4-E5F6", "01"}}));
}

// Three ways of treating the payee's bank when its entry is left, depending on the page: a message
// and a cleared name, silence with an empty name, and on the older Bradesco tab a payee's name
// that respects the person type already set.
TEST_F(Modalidades, LeavingAPayeeBankNamesItStrictlyPlainlyOrLeniently)
{
    nova(6004, [&](M& m) {
        // Strict (Sofisa): an unknown bank is refused and its name cleared.
        gui::typeAndLeave(*m.DBEdit2, "637");
        // The bank is typed, the code set and the bank typed again: the second time selects the
        // page for code 01, where the entry used below is found.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("01"));
        gui::typeAndLeave(*m.DBEdit2, "637");
        auto& sofisa = dbedit(m, "edtSofisaBancoFornecedor");
        user.expectMessage(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
        gui::typeAndLeave(sofisa, "999");
        EXPECT_TRUE(campo(m, "BANCO_CREDITO")->IsNull());
        // The right code after the refused one shows that the entry recovers and names the bank
        // again.
        gui::typeAndLeave(sofisa, "341");
        EXPECT_EQ(campo(m, "BANCO_CREDITO")->AsString(), "Itaú");
        // Plain (Banco Real, a DOC: its own account credit locks the bank): an empty code clears the
        // name, an unknown one leaves it empty silently.
        campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QStringLiteral("03"));
        gui::typeAndLeave(*m.DBEdit2, "356");
        auto& real = dbedit(m, "dbeCodBancoFornReal");
        // No message is expected here. The name found for the bank before has to disappear all the
        // same, since the code no longer belongs to it.
        gui::typeAndLeave(real, "998");
        EXPECT_EQ(campo(m, "BANCO_CREDITO")->AsString(), "");
        // The payee's name on the older Bradesco tab sets a person type only where there is none.
        exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 400' WHERE CODIGO_BANCO = 237");
        gui::typeAndLeave(*m.DBEdit2, "237");
        // A person type is set beforehand. Leaving the name below may fill an empty type but must
        // not replace this one.
        campo(m, "TIPO_PESSOA_FAVORECIDO")->SetAsString(QStringLiteral("J"));
        gui::typeAndLeave(dbedit(m, "dbeRazaoFavorecidoBrd"), "Embalagens Catarinense Ltda");
        EXPECT_EQ(campo(m, "TIPO_PESSOA_FAVORECIDO")->AsString(), "J");
        sai(m);
    });
}

// Pictures of every bank tab with a tax form and, where the bank has one, a PIX form, to be looked at.
TEST_F(Modalidades, PicturesOfEachBankTab)
{
    struct Caso {
        int banco;
        const char* leiaute;
        // The code of the form to be photographed; for banks shown here without a tax form it is
        // another code, such as 081 or COB.
        const char* tributo;
        const char* pix;
    };
    const Caso casos[] = {{1, "CNAB 240", "16", nullptr},     {33, "CNAB 240", "16", nullptr}, {41, "CNAB 400", "16", "45"},
                          {237, "CNAB 400", "07", nullptr},   {237, "CNAB 240", "16", "45"},   {341, "CNAB 240", "17", "45"},
                          {356, "CNAB 240", "18", nullptr},   {399, "CNAB 400", "34", nullptr}, {409, "CNAB 400", "18", nullptr},
                          {745, "CNAB 240", "081", nullptr},  {637, "CNAB 240", "16", "45"},   {756, "CNAB 240", "16", nullptr},
                          {422, "CNAB 240", "COB", nullptr}};
    nova(6004, [&](M& m) {
        for (const Caso& c : casos) {
            exec("UPDATE NORIX_FIN.BANCO SET LEIAUTE_PAGFOR = :1 WHERE CODIGO_BANCO = :2", {c.leiaute, c.banco});
            // Takes up to two pictures for each case; a bank without a PIX form has a null pointer
            // there and is skipped.
            for (const char* codigo : {c.tributo, c.pix}) {
                if (!codigo)
                    continue;
                campo(m, "MODALIDADE_PAGAMENTO")->SetAsString(QLatin1String(codigo));
                gui::typeAndLeave(*m.DBEdit2, QString::number(c.banco));
                // At this bank the form is picked from its list as well, so that the picture shows
                // the tax page with its own caption.
                if (c.banco == 399)
                    forma(*m.DBComboBox2, QStringLiteral("Arrecadação de Tributos Federais"));
                EXPECT_FALSE(abas(m).isEmpty()) << c.banco;
                // An empty result means that no picture was written. The last three characters of
                // the layout are part of the file name and keep the two Bradesco tabs apart, for
                // example modalidade_237_400_07.png and modalidade_237_240_16.png.
                EXPECT_FALSE(gui::savePicture(m, foto(QStringLiteral("modalidade_%1_%2_%3.png")
                                                          .arg(c.banco)
                                                          .arg(QLatin1String(c.leiaute).right(3))
                                                          .arg(QLatin1String(codigo))))
                                 .isEmpty());
            }
        }
        sai(m);
    });
}

TEST_F(Modalidades, TheBoletosBankProposesItsDefaultTypeAndATypeIsOnlyItsBanks)
{
    // A bank without any barcode type, needed to show that changing to it clears the type and does
    // not keep the one of the bank before.
    exec("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (104, 'Caixa')");
    // Looks up the bank's default type in the database, so that the test does not depend on the
    // ids of the demo data.
    const auto tipoDe = [this](int banco) {
        return value("SELECT ID_TIPO_CODBAR FROM NORIX_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :1 AND CODIGO_BARRA_PADRAO = 1",
                     {banco})
            .toDouble();
    };
    muda(6003, 11, [&](M& m) {
        auto& banco = dbedit(m, "dbtCodBancoFornItau");
        auto& rotulo = gui::find<ui::TLabel>(m, QStringLiteral("lblTipoCodBarItau"));
        // The same bank: its type stays and is described.
        gui::typeAndLeave(banco, "237");
        EXPECT_EQ(campo(m, "ID_TIPO_CODBAR")->AsFloat(), tipoDe(237));
        EXPECT_EQ(rotulo.Caption(), "Boleto padrão Bradesco");
        // Another bank: its default type.
        gui::typeAndLeave(banco, "341");
        EXPECT_EQ(campo(m, "ID_TIPO_CODBAR")->AsFloat(), tipoDe(341));
        EXPECT_EQ(rotulo.Caption(), "Boleto padrão Itaú");
        // A bank without a default type does not keep another bank's.
        gui::typeAndLeave(banco, "104");
        EXPECT_TRUE(campo(m, "ID_TIPO_CODBAR")->IsNull());
        EXPECT_EQ(rotulo.Caption(), "");
        // No bank: leaving the type asks for it first.
        auto& tipo = dbedit(m, "dbtTipoCodBarItau");
        // The focus is put into the type first and the bank removed after it, so that leaving the
        // type is the moment at which the missing bank is noticed.
        gui::focus(tipo);
        campo(m, "CODIGO_BANCO_FORNECEDOR")->Clear();
        user.expectMessage(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"))
            .withCaption(QStringLiteral(".:: Advertência ::."));
        gui::leave(tipo);
        EXPECT_EQ(user.pendingExpectations(), 0);
        // Puts a bank back after the message, so that the window can be left without asking for it
        // again.
        campo(m, "CODIGO_BANCO_FORNECEDOR")->SetAsFloat(237);
        sai(m);
    });
}

} // namespace
