// Which controls of the payable title detail may change, by how it was opened, the title's origin,
// approval and settlement, the company's parameters and the configuration: each case a snapshot
// of the controls the rule touches ("E" enabled, "D" disabled, "R" read-only, "H" hidden).
#include "tests/payables/payables_fixture.h"

#include "platform/ui/db/DBCtrls.h"

using namespace pagar;

namespace {

// Looks the component up by name at run time, so a name the window lacks gives "?" and fails the
// comparison instead of stopping the test. The letters come in a fixed order: E or D first, then
// H, then R. An enabled edit that is read-only gives "ER", a hidden and disabled menu item "DH".
QString Estado(const core::TComponent& janela, const QString& nome)
{
    core::TComponent* c = janela.FindComponent(nome);
    if (!c)
        return QStringLiteral("?");
    QString s;
    // Tried before the general control branch, so a page answers for its tab alone: E when the tab
    // shows, H when it does not, and no D.
    if (auto* pagina = dynamic_cast<ui::TTabSheet*>(c)) {
        s = pagina->TabVisible() ? QStringLiteral("E") : QStringLiteral("H");
    } else if (auto* controle = dynamic_cast<ui::TControl*>(c)) {
        s = controle->Enabled() ? QStringLiteral("E") : QStringLiteral("D");
        // Hiding is added to the enabled state rather than replacing it, so "EH" is a control that
        // is enabled but not shown.
        if (!controle->Visible())
            s += QLatin1Char('H');
    } else if (auto* item = dynamic_cast<ui::TMenuItem*>(c)) {
        s = item->Enabled() ? QStringLiteral("E") : QStringLiteral("D");
        if (!item->Visible())
            s += QLatin1Char('H');
    }
    // Read-only is asked of these three data-aware kinds; a component that is none of them gets no
    // R, whatever its own state.
    bool leitura = false;
    if (auto* e = dynamic_cast<ui::TDBEdit*>(c))
        leitura = e->ReadOnly();
    else if (auto* m = dynamic_cast<ui::TDBMemo*>(c))
        leitura = m->ReadOnly();
    else if (auto* d = dynamic_cast<ui::TDBDateEdit*>(c))
        leitura = d->ReadOnly();
    if (leitura)
        s += QLatin1Char('R');
    return s;
}

// "DBEdit1=E DBEdit2=D ..." of the named controls, and "RG_Origem[i]" for the origin's buttons.
QString Foto(D& d, const QString& controles)
{
    // The parts keep the order of `controles` and are joined with single spaces, so the expected
    // text must list the same names in the same order with the same spacing.
    QStringList out;
    for (const QString& nome : controles.split(' ', Qt::SkipEmptyParts)) {
        // The origin's buttons are reached by index through their group. The prefix has 10
        // characters and the closing bracket one more: "RG_Origem[3]" has 12, so mid(10, 1) gives
        // "3".
        if (nome.startsWith("RG_Origem[")) {
            const int i = nome.mid(10, nome.size() - 11).toInt();
            out << nome + "=" + (d.RG_Origem->Buttons(i)->Enabled() ? "E" : "D");
        } else {
            out << nome + "=" + Estado(d, nome);
        }
    }
    return out.join(' ');
}

// Each case goes through confere, which prepares the database, opens the detail by one of three
// routes and compares one snapshot. What a case writes to the database is not undone by confere,
// so later cases of the same test run on top of it.
class Estados : public TituloPagarTest {
protected:
    // The detail of `chave` opened by a caller that does not show the list.
    void alteraOculta(int chave, std::function<void(D&)> usuario, std::function<void(TF_Titulo_Pagar&)> prepara = {})
    {
        // Replaces the list of the previous call, so each title is opened from a fresh window.
        // `prepara` acts before the query opens and the detail is created, which lets it set what
        // the detail takes from its caller.
        oculta.reset(core::Create<TF_Titulo_Pagar>(nullptr));
        if (prepara)
            prepara(*oculta);
        // The key is set before the Open, since the query runs with the parameter values it has at
        // that moment.
        oculta->Q_TituloPagar->ParamByName("CHAVE")->SetAsFloat(chave);
        oculta->Q_TituloPagar->Open();
        // Registered before the click, because the detail is modal and the click does not return
        // until it closes. The handler gives no modal result, so `usuario` has to close the window
        // itself.
        user.onModal("TF_Titulo_Pagar_Detalhe", [usuario](ui::TForm& f) {
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        oculta->B_Altera->Click();
    }
    // `chave` 0 opens a new title and ignores `mostrada`. `lista` is handed to the hidden list
    // alone, so a case that passes it must also pass false for `mostrada`, or it has no effect.
    void confere(const char* nome, const QString& controles, const QString& esperado, std::function<void(Estados&)> prepara,
                 int chave, bool mostrada = true, std::function<void(TF_Titulo_Pagar&)> lista = {})
    {
        SCOPED_TRACE(nome);
        if (prepara)
            prepara(*this);
        // The comparison is an EXPECT and not an ASSERT, so a wrong snapshot is reported and the
        // detail is still closed without saving, letting the following cases run.
        const auto olha = [&](D& d) {
            EXPECT_EQ(Foto(d, controles), esperado);
            saiSemGravar(d);
        };
        if (chave == 0)
            novo(olha);
        else if (mostrada)
            altera(chave, olha);
        else
            alteraOculta(chave, olha, lista);
    }
    // Keeps the hidden list alive after alteraOculta returns, until the next call replaces it.
    core::Owned<TF_Titulo_Pagar> oculta;
};

// Twelve names shared by the first three cases of the next test. A name added or moved here
// changes the start of all three expected texts.
const QString Cabecalho =
    QStringLiteral("RG_Origem DBEdit20 b_Empresa DBEdit13 DBEdit15 DBEdit1 DBEdit2 DBDateEdit1 DBDateEdit2 DBDateEdit3 "
                   "DBEdit4 DBEdit7");

// The order of the cases matters: the parameters set by one stay in force for those after it until
// another case sets them again.
TEST_F(Estados, TheRulesOfTheShowInTheirOrder)
{
    // The group itself is enabled while its button 0 is not, which is why the buttons are listed
    // apart from RG_Origem.
    confere("a new title: the header open, a stand-alone origin only",
            Cabecalho + " RG_Origem[0] RG_Origem[3] TabSheet6 Label32 DBEdit8 edmObservacao",
            "RG_Origem=E DBEdit20=E b_Empresa=E DBEdit13=E DBEdit15=E DBEdit1=E DBEdit2=E DBDateEdit1=E DBDateEdit2=E "
            "DBDateEdit3=E DBEdit4=E DBEdit7=E RG_Origem[0]=D RG_Origem[3]=E TabSheet6=H Label32=EH DBEdit8=E "
            "edmObservacao=E",
            {}, 0);
    confere("a payroll title: only the electronic payment's notes",
            Cabecalho + " DBEdit8 DBEdit10 DBEdit11 DBDateEdit4 AdrockDBCalcEdit4 DBComboBox1 edmObservacao "
                        "edmObservacaoPagEletronico",
            "RG_Origem=D DBEdit20=D b_Empresa=D DBEdit13=D DBEdit15=D DBEdit1=D DBEdit2=D DBDateEdit1=D DBDateEdit2=D "
            "DBDateEdit3=D DBEdit4=D DBEdit7=D DBEdit8=D DBEdit10=D DBEdit11=D DBDateEdit4=D AdrockDBCalcEdit4=D "
            "DBComboBox1=D edmObservacao=D edmObservacaoPagEletronico=E",
            {}, 6011);
    // Of the twelve header names DBEdit13 alone stays enabled here; the rest of what may change
    // lies outside the header.
    confere("a stand-alone title changed from the list without approval control",
            Cabecalho + " DBEdit11 DBEdit8 dbMoraPerc DBEdit10 DBComboBox1 AdrockDBCalcEdit4 DBDateEdit4 edmObservacao "
                        "edmObservacaoPagEletronico",
            "RG_Origem=D DBEdit20=D b_Empresa=D DBEdit13=E DBEdit15=D DBEdit1=D DBEdit2=D DBDateEdit1=D DBDateEdit2=D "
            "DBDateEdit3=D DBEdit4=D DBEdit7=D DBEdit11=D DBEdit8=E dbMoraPerc=E DBEdit10=E DBComboBox1=E "
            "AdrockDBCalcEdit4=D DBDateEdit4=D edmObservacao=E edmObservacaoPagEletronico=E",
            [](Estados& t) { t.exec("UPDATE NORIX.CONFIG_NORIX SET APROVACAO_PAGAMENTO = 0"); }, 6001);
    // Turns approval control on for this case and for those below, until the last one turns it
    // off.
    confere("a pending forecast under approval control gets its dates, value, number, species and origin back",
            "DBDateEdit2 DBDateEdit3 DBEdit7 DBEdit1 DBEdit15 B_Especie RG_Origem RG_Origem[0] RG_Origem[1] RG_Origem[3] "
            "RG_Origem[4] DBEdit20",
            "DBDateEdit2=E DBDateEdit3=E DBEdit7=E DBEdit1=E DBEdit15=E B_Especie=E RG_Origem=E RG_Origem[0]=D "
            "RG_Origem[1]=D RG_Origem[3]=E RG_Origem[4]=D DBEdit20=D",
            [](Estados& t) { t.exec("UPDATE NORIX.CONFIG_NORIX SET APROVACAO_PAGAMENTO = 1"); }, 6008);
    // The two notes stay enabled but read-only, "ER", where the other fields are plainly disabled.
    confere("an approved title opened for view where the company forbids changing it",
            "DBEdit15 DBEdit2 DBEdit1 DBDateEdit2 DBDateEdit3 DBEdit7 AdrockDBCalcEdit4 DBComboBox1 DBDateEdit4 DBEdit4 "
            "DBEdit8 DBEdit10 edmObservacao edmObservacaoPagEletronico b_parcela Novo1 B_Novo",
            "DBEdit15=D DBEdit2=D DBEdit1=D DBDateEdit2=D DBDateEdit3=D DBEdit7=D AdrockDBCalcEdit4=D DBComboBox1=D "
            "DBDateEdit4=D DBEdit4=D DBEdit8=D DBEdit10=D edmObservacao=ER edmObservacaoPagEletronico=ER b_parcela=E "
            "Novo1=D B_Novo=D",
            {}, 6002);
    // Opened from the hidden list. "DR" shows that the company field is both disabled and
    // read-only.
    confere("replicated data: the company stays on a change", "DBEdit20 b_Empresa", "DBEdit20=DR b_Empresa=D",
            [](Estados& t) { t.exec("UPDATE NORIX.CONFIG_NORIX SET UTILIZA_REPLICACAO_DADOS = 1"); }, 6008, false);
    // Prepares nothing itself: it needs the replication parameter that the case above switched on,
    // and would prove nothing if moved before it.
    confere("replicated data: a new title opens its company", "DBEdit20 b_Empresa", "DBEdit20=E b_Empresa=E", {}, 0);
    // Switches replication off again, so the cases below are judged without it.
    confere("an advance title keeps its origin and supplier", "RG_Origem DBEdit2 b_Fornecedor b_parcela",
            "RG_Origem=D DBEdit2=D b_Fornecedor=D b_parcela=D",
            [](Estados& t) { t.exec("UPDATE NORIX.CONFIG_NORIX SET UTILIZA_REPLICACAO_DADOS = 0"); }, 6005);
    confere("a contract title has no new button", "B_Novo Novo1", "B_Novo=DH Novo1=DH", {}, 6004);
    confere("an incoming invoice's title keeps its company and supplier", "DBEdit20 DBEdit2 DBEdit15 TabSheet6",
            "DBEdit20=D DBEdit2=D DBEdit15=E TabSheet6=E", {}, 6012, false);
    confere("a conversion keeps its origin", "RG_Origem", "RG_Origem=D", {}, 6009, false);
    // Titles 6007 and 6008 are a pair: the same two controls, locked for one and open for the
    // other.
    confere("payments lock the currency", "DBEdit4 b_indice", "DBEdit4=D b_indice=D", {}, 6007, false);
    confere("without payments the currency stays open", "DBEdit4 b_indice", "DBEdit4=E b_indice=E", {}, 6008, false);
    // Kept last because it rewrites title 6004, which the contract case above needs as it was.
    confere("an integrated title opens its origin", "RG_Origem", "RG_Origem=E",
            [](Estados& t) {
                t.exec("UPDATE NORIX.CONFIG_NORIX SET APROVACAO_PAGAMENTO = 0");
                t.exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_INTEGRACAO = SYSDATE, NUMERO_RECNO_DATAFLEX = 12 "
                       "WHERE SEQUENCIAL_TITULO_PAGAR = 6004");
            },
            6004, false);
}

TEST_F(Estados, AnIncomingTaxEntryLocksEverythingButCostChangeModalitiesNotesAndOccurrences)
{
    // A stand-alone title: a forecast under approval would get its origin and species back afterwards.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET SEQUENCIAL_TRIBUTACAO_ENTRADA = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    // Edits are locked as "ER", while buttons, the group and the grid are locked as "D". Of the
    // three modality buttons b_modifica stays enabled, and b_adiciona and b_exclui do not.
    confere("incoming tax entry",
            "DBEdit1 DBEdit2 DBEdit8 B_Especie RG_Origem DBGrid3 b_modifica b_adiciona b_exclui SpeedButton2 SpeedButton3 "
            "edmObservacao edmObservacaoPagEletronico TabSheet5 b_add_ocorrencia b_del_ocorrencia b_parcela",
            "DBEdit1=ER DBEdit2=ER DBEdit8=ER B_Especie=D RG_Origem=D DBGrid3=D b_modifica=E b_adiciona=D b_exclui=D "
            "SpeedButton2=E SpeedButton3=E edmObservacao=E edmObservacaoPagEletronico=E TabSheet5=E "
            "b_add_ocorrencia=E b_del_ocorrencia=E b_parcela=D",
            {}, 6001, false);
    // The next title the window shows starts from the base again.
    confere("the next title", "DBEdit1 DBEdit2 DBEdit8 DBGrid3", "DBEdit1=E DBEdit2=E DBEdit8=E DBGrid3=E", {}, 6004,
            false);
}

TEST_F(Estados, WorkingCapitalLeavesOnlyTheDueDateEditable)
{
    // The flag is set on the list before the detail opens, which needs the hidden route.
    // DBDateEdit3 is the one field expected without the R.
    confere("working capital", "DBEdit1 DBEdit20 DBEdit15 DBDateEdit2 DBDateEdit3 DBEdit8 B_Especie",
            "DBEdit1=ER DBEdit20=ER DBEdit15=ER DBDateEdit2=ER DBDateEdit3=E DBEdit8=ER B_Especie=D", {}, 6008, false,
            [](TF_Titulo_Pagar& l) { l.vCapitalGiro = true; });
}

TEST_F(Estados, BillingMethodCNamesTheIssueDateMovementAndOpensTheCollectionPlaceOfIntegratedTitles)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_FATURAMENTO = 'METODO_C', APROVACAO_PAGAMENTO = 0");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET NUMERO_RECNO_DATAFLEX = 77 WHERE SEQUENCIAL_TITULO_PAGAR = 6004");
    // Calls alteraOculta directly, since a label's caption is checked besides the snapshot.
    alteraOculta(6004, [&](D& d) {
        EXPECT_EQ(d.Label6->Caption(), "Movimento");
        EXPECT_EQ(Foto(d, "DBEdit13 B_Local DBEdit2"), "DBEdit13=E B_Local=E DBEdit2=E");
        saiSemGravar(d);
    });
    // Without the record number: open while the original due date is more than a day away.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET NUMERO_RECNO_DATAFLEX = NULL, SITUACAO_APROVACAO = 'V', "
         "DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) + 1 WHERE SEQUENCIAL_TITULO_PAGAR = 6004");
    // The update puts the original due date at the coming midnight, which is at most 24 hours
    // ahead: at 15:00 it is 9 hours away. That is not more than a day, so the collection place
    // must be locked. The billing method set at the start is still in force.
    alteraOculta(6004, [&](D& d) {
        EXPECT_EQ(Foto(d, "DBEdit13 B_Local"), "DBEdit13=D B_Local=D");
        saiSemGravar(d);
    });
}

TEST_F(Estados, ThePaintOfTheHeaderFollowsWhetherItMayChange)
{
    // An existing title is painted in the button face colour and the new title below in white, so
    // DBEdit20 is seen in both states.
    altera(6001, [&](D& d) {
        EXPECT_EQ(d.DBEdit20->Color(), ui::clBtnFace);
        EXPECT_EQ(d.DBEdit1->Color(), ui::clBtnFace);
        saiSemGravar(d);
    });
    novo([&](D& d) {
        EXPECT_EQ(d.DBEdit20->Color(), ui::clWhite);
        EXPECT_EQ(d.DBEdit7->Color(), ui::clWhite);
        saiSemGravar(d);
    });
}

} // namespace
