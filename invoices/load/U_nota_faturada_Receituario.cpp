// The agronomic prescriptions of the load invoice list: issued on the server for the selected
// invoices that have none, for an agronomist the user chooses, and printed one page each on the
// matrix printer.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_Receituarios.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>

using namespace U_NORIX;

// Prepares the query and the matrix printer and connects the button, without opening either.
// Imprime_Receituario later opens the query and supplies the queue and the page size.
void TF_Nota_Faturada::CriaReceituario()
{
    Q_Receituario = CriaQuery(this, QStringLiteral("Q_Receituario"), SqlReceituarios(false));
    RDReceituario = new rpt::TRDprint(this);
    RDReceituario->SetName(QStringLiteral("RDReceituario"));
    RDReceituario->PortaComunicacao = QStringLiteral("LPT1");
    RDReceituario->TamanhoQteLPP = 6;
    RDReceituario->RemoveAcentos = true;
    RDReceituario->Titulo = QStringLiteral("Receituário Agronômico");
    b_receituario->OnClick = ui::Method(this, &TF_Nota_Faturada::b_receituarioClick);
}

// Goes through the selected invoices, issues prescriptions where there are none, and collects in
// key list 1 the invoices to show. It prints nothing itself: it ends by opening F_Receituarios,
// and the printing is in Imprime_Receituario.
void TF_Nota_Faturada::b_receituarioClick(core::TObject* Sender)
{
    // The window's query is closed before key list 1 is rebuilt and opened again after the loop,
    // so that it reads the finished list.
    F_Receituarios->Q_ReceituarioB->Close();
    LimpaClausulaIn(1);
    const std::vector<db::TBookmark> marcas = SelecionadasComAtual();
    db::TQuery* q = Q_Nota_Fiscal;
    core::Owned<db::TQuery> semCultura(CriaQuery(nullptr, QStringLiteral("Q_SemCultura"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ DISTINCT P.CODIGO_PRODUTO
  FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.PRODUTO P1 ON P1.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P1.QUANTIDADE_CAIXA = 1
  JOIN NORIX_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_NOTA_SAIDA = :nota AND IP.ID_CULTURA IS NULL
 ORDER BY P.CODIGO_PRODUTO)")));
    semCultura->ParamByName(QStringLiteral("nota"))->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    semCultura->Open();
    QStringList codigos;
    for (semCultura->First(); !semCultura->Eof(); semCultura->Next())
        codigos << semCultura->Fields(0)->AsString();
    // This only informs: the run goes on after the message. Codes 10 and 20 are shown in one
    // message as 10,20, each once thanks to the DISTINCT.
    if (!codigos.isEmpty())
        ui::MessageDlg(QStringLiteral("As receitas para os produtos ") + codigos.join(QLatin1Char(','))
                           + QStringLiteral(" não foram geradas porque não possuem culturas no cadastro de pedidos !"),
                       ui::mtInformation, {ui::mbOK});
    QVariant agronomo;   // chosen once per run, at the first invoice without prescriptions
    PercorreSelecionadas(marcas, [&] {
        // The test compares the displayed description letter by letter, so a change of wording or
        // capitals in that column would let these invoices through. The return skips this invoice,
        // not the rest of the selection.
        const QString descricao = q->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString();
        if (descricao == QLatin1String("Cancelada") || descricao == QLatin1String("Denegada"))
            return;
        const QVariant nota = q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
        // The two tables are joined by the extra condition, and the count covers the items of this
        // invoice. COUNT gives 0 rather than no row when nothing has been issued.
        const int emitidas = BuscaValorCampo(
            QStringLiteral("NORIX_AGR.EMISSAO_RECEITUARIO E, NORIX_VEN.ITEM_SAIDA_PRODUTO I"), QStringLiteral("COUNT(1)"),
            QStringLiteral("I.SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("E.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO"),
            nota).toInt();
        // An invoice that already has prescriptions is listed for display but not issued again, so
        // running the button twice does not issue them twice.
        if (emitidas > 0) {
            InsereClausulaIn(1, nota.toDouble());
            return;
        }
        // When the user leaves the search without a choice the value stays empty, so the next
        // invoice without prescriptions asks again.
        if (!agronomo.isValid() || agronomo.isNull()) {
            // An agronomist with several open AGRONOMO_ART rows would come up several times
            // without the DISTINCT. ResultField 2 is the second column, the agronomist's key, and
            // must follow any change in the column order.
            F_PesquisaGlobal->Query->SQL.SetText(QStringLiteral(
                "SELECT DISTINCT A.NOME \"Nome\", A.ID_AGRONOMO \"Código\", A.CPF \"CPF\" FROM NORIX_AGR.AGRONOMO A "
                "JOIN NORIX_AGR.AGRONOMO_ART T ON T.ID_AGRONOMO = A.ID_AGRONOMO AND T.ENCERRADO = 0 "
                "WHERE UPPER(A.NOME) LIKE :wordsearch ORDER BY 1"));
            F_PesquisaGlobal->ResultField = 2;
            F_PesquisaGlobal->WordSearch = true;
            agronomo = F_PesquisaGlobal->Open();
        }
        // Without an agronomist the invoice is neither issued nor added to key list 1.
        if (!agronomo.isValid() || agronomo.isNull())
            return;
        InsereClausulaIn(1, nota.toDouble());
        core::Owned<db::TQuery> emite(CriaQuery(nullptr, QStringLiteral("Q_Emite"), QStringLiteral(
            "BEGIN norix_agr.pkg_emissao_receituario.imprime_receituario(:id_agronomo, :sequencial_nota_saida); END;")));
        emite->ParamByName(QStringLiteral("id_agronomo"))->SetValue(agronomo);
        emite->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetValue(nota);
        // Each invoice is issued in a transaction of its own, so a failure in a later one does not
        // undo those already issued.
        emite->Database()->RunInTransaction([&] { emite->ExecSQL(); });
    });
    F_Receituarios->Q_ReceituarioB->Open();
    F_Receituarios->ShowModal();
}

// Prints one page per row of Q_Receituario. The first two arguments of Imp and ImpF are line and
// column on a form of 66 lines by 166 columns, so moving a field means changing those numbers.
void TF_Nota_Faturada::Imprime_Receituario()
{
    Q_Receituario->Close();
    Q_Receituario->Open();
    Q_Receituario->First();
    rpt::TRDprint& rd = *RDReceituario;
    rd.TamanhoQteLinhas = 66;
    rd.TamanhoQteColunas = 166;
    rd.FonteTamanhoPadrao = rpt::S12cpp;
    ui::TPrinterSetupDialog setup(nullptr);
    // Cancelling leaves before Abrir, so there is no started job to discard.
    if (!setup.Execute())
        core::Abort();
    rd.Fila = setup.PrinterName;
    rd.ArquivoSaida = setup.OutputFile;
    rd.Abrir();
    QStringList cortadas;
    // From Abrir on, any failure discards the job, closes the query and is passed on to the
    // caller, so a half-finished run is not sent as if it were complete.
    try {
        const auto campo = [&](const char* c) { return Q_Receituario->FieldByName(QLatin1String(c)); };
        // A block of text from `linha` on, at most `maximo` of its lines, a long line as two.
        const auto bloco = [&](const char* nome, int linha, int maximo) {
            // The pair \r\n comes first in the expression so that it counts as one line break;
            // taken separately it would add an empty line after each line.
            const QStringList linhas = campo(nome)->AsString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            bool cortou = linhas.size() > maximo;
            for (int i = 0; i < std::min<int>(maximo, linhas.size()); ++i) {
                // Accents are removed before the length is measured, so the split below works on
                // the text that is printed.
                const QString texto = Rotinas::TiraAcentos(linhas[i]);
                // 125 characters fit on one line. A line of 200 becomes 125 and 75 on two lines;
                // one of 260 becomes 125 and 125, and the last 10 are reported as cut.
                if (texto.size() >= 126) {
                    rd.ImpF(linha++, 5, texto.left(125), rpt::S17cpp);
                    rd.ImpF(linha++, 5, texto.mid(125, 125), rpt::S17cpp);
                    cortou = cortou || texto.size() > 250;
                } else {
                    rd.ImpF(linha++, 5, texto, rpt::S17cpp);
                }
            }
            return cortou;
        };
        bool primeira = true;
        for (; !Q_Receituario->Eof(); Q_Receituario->Next()) {
            // The page break comes before each prescription except the first, so three
            // prescriptions make two breaks and no blank page follows the last.
            if (!primeira)
                rd.Novapagina();
            primeira = false;
            rd.Imp(5, 49, Rotinas::EspacosEsquerda(core::FormatFloat(QStringLiteral("0"), campo("NUMERO_RECEITA")->AsFloat()), 8));
            rd.Imp(5, 70, Rotinas::EspacosEsquerda(core::FormatFloat(QStringLiteral("0"), campo("NUMERO_ART")->AsFloat()), 12));
            rd.Imp(8, 5, campo("RAZAO_SOCIAL_CLIENTE")->AsString());
            rd.Imp(10, 60, campo("NOTA_SAIDA")->AsString());
            rd.Imp(11, 5, campo("NOME_PROPRIEDADE")->AsString());
            rd.Imp(14, 5, campo("DESCRICAO_CULTURA")->AsString());
            rd.Imp(14, 30, campo("DIAGNOSTICO")->AsString());
            rd.ImpF(18, 5, campo("NOME_COMERCIAL")->AsString(), rpt::S17cpp);
            // The area shows at least two and at most six decimals: 12.5 has two, 0.123456 has
            // six. The total to acquire further down has exactly four.
            rd.ImpF(18, 30, Rotinas::EspacosEsquerda(core::FormatFloat(QStringLiteral(",0.00####"), campo("AREA")->AsFloat()), 12),
                    rpt::S17cpp);
            rd.ImpF(18, 40, campo("DESCRICAO_UNIDADE_AREA")->AsString(), rpt::S17cpp);
            rd.Imp(18, 50, campo("DOSAGEM_APLICACAO")->AsString());
            rd.Imp(18, 78, Rotinas::EspacosEsquerda(campo("NUMERO_APLICACAO")->AsString(), 3));
            rd.ImpF(21, 5, campo("FORMULACAO")->AsString(), rpt::S17cpp);
            rd.Imp(21, 30, campo("MODALIDADE_APLICACAO")->AsString());
            rd.Imp(21, 71, core::FormatFloat(QStringLiteral(",0.0000"), campo("TOTAL_ADQUIRIR")->AsFloat()));
            rd.Imp(21, 90, campo("MEDIDA_ADQUIRIR")->AsString());
            rd.ImpF(24, 5, campo("CONCENTRACAO")->AsString(), rpt::S17cpp);
            rd.Imp(24, 30, campo("EPOCA_APLICACAO")->AsString());
            rd.Imp(24, 71, campo("INTERVALO_SEGURANCA")->AsString());
            // The results are kept in two variables so that both blocks are printed; calling them
            // inside the || would skip the second whenever the first was cut. One-row lines fill
            // 26 to 36 and 37 to 49, above the agronomist's data at 52.
            const bool manejo = bloco("MANEJO", 26, 11);
            const bool recomendacao = bloco("RECOMENDACAO", 37, 13);
            if (manejo || recomendacao)
                cortadas << campo("NUMERO_RECEITA")->AsString();
            rd.Imp(52, 26, campo("NOME_AGRONOMO")->AsString());
            rd.Imp(54, 12, campo("ENDERECO_AGRONOMO")->AsString());
            rd.Imp(56, 7, core::DateToStr(campo("DATA_EMISSAO")->AsDateTime()));
            rd.Imp(56, 32, campo("CPF_AGRONOMO")->AsString());
            rd.Imp(56, 60, campo("CREA_AGRONOMO")->AsString());
            rd.Imp(56, 82, campo("VISTO_AGRONOMO")->AsString());
        }
    } catch (...) {
        rd.Descartar();
        Q_Receituario->Close();
        throw;
    }
    Q_Receituario->Close();
    rd.Fechar();
    // What the form has no room for is not printed: the user learns which prescriptions lost text.
    if (!cortadas.isEmpty())
        ui::MessageDlg(QStringLiteral("O texto de Manejo ou Recomendação não coube no formulário dos receituários: ")
                           + cortadas.join(QStringLiteral(", ")) + QLatin1Char('.'),
                       ui::mtWarning, {ui::mbOK});
}
