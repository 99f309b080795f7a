/*
 * Lays out a one-band report over a query of an invoice's pallets and shows it in the preview
 * window. The constructor prepares the query, the report and the band once; `abrir` then runs the
 * query for a note, and `visualizar` previews the rows that it left open. So `abrir` comes first,
 * and its false answer means there is nothing to preview. The same object can serve several notes,
 * since only the query's parameter changes between them.
 */
#include "edoc/nfe/ValePallet.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/data/TQuery.h"
#include "platform/report/ReportBuilder.h"

namespace edoc {

// The query and the report are created under `owner` and held here as bare pointers, so `owner`
// must outlive this object.
ValePallet::ValePallet(core::TComponent* owner) : dono_(owner)
{
    // The cross join with the two rows of V repeats each pallet row per copy: two pallet types
    // give four rows, both types for the customer and then both for the carrier. The inner join
    // drops NULL or zero quantities, so a note without pallets returns no rows, which `abrir`
    // tests. The left joins keep a note that has no order; its load is then blank.
    Q_ValePallet = CriaQuery(owner, QStringLiteral("Q_ValePallet"), QStringLiteral(R"(/*PRG# 2101*/
SELECT V.VIA, V.ORDEM, N.NOME_DEST CLIENTE, N.CNPJ_CPF_DEST CNPJ_CLIENTE,
       N.MUNICIPIO_DEST || ' - ' || N.UF_DEST CIDADE_CLIENTE, P.SEQUENCIAL_ROMANEIO CARGA,
       N.XNOME_TRANS TRANSPORTADORA, TO_CHAR(NVL(N.DATA_SAIDA_ENTRADA, N.DATA_EMISSAO), 'DD/MM/YYYY') DATA_EMBARQUE,
       N.NUMERO_DOCUMENTO NOTA_FISCAL, N.SERIE, PL.TIPO_PALETE, PL.QUANTIDADE QUANTIDADE_PALLET,
       'Declaramos ter recebido os pallets acima, em perfeito estado, que serão devolvidos ao emitente '
       || 'ou trocados na próxima entrega.' DECLARACAO,
       'Recebido por: ____________________________________   Data: ____/____/______' ASSINATURA
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_NFE.NOTA_FISCAL_PALETE PL ON PL.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND NVL(PL.QUANTIDADE, 0) > 0
  LEFT JOIN NORIX_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  CROSS JOIN (SELECT '1ª Via - Cliente' VIA, 1 ORDEM FROM DUAL
              UNION ALL
              SELECT '2ª Via - Transportadora', 2 FROM DUAL) V
 WHERE N.ID_NOTA_FISCAL = :p_id_nota_fiscal
 ORDER BY V.ORDEM, PL.TIPO_PALETE)"));

    Relatorio = new rpt::TReport(owner);
    Relatorio->SetName(QStringLiteral("ValePallet"));
    Relatorio->Title = QStringLiteral("Vale Pallet");
    Relatorio->SetDataSet(Q_ValePallet);
    Relatorio->PrintIfEmpty = false;

    // The detail band prints once per row, so each copy and pallet type has its own voucher. The
    // lowest item, the signature, starts at 210 and is 16 high, ending at 226 within the 250.
    auto* banda = new rpt::TBand(Relatorio, rpt::rbDetail);
    banda->SetName(QStringLiteral("ppDetailBandValePallet"));
    banda->Height = 250;
    rpt::TBandBuilder b(Relatorio, banda);
    int n = 0;
    // `n` numbers the labels so that each has its own name: ppLabelVale1, ppLabelVale2 and so on.
    auto rotulo = [&](const QString& texto, double left, double top, double tamanho = 8, bool negrito = false) {
        b.Label(QStringLiteral("ppLabelVale%1").arg(++n), texto, left, top, tamanho, negrito);
    };
    // The component takes its name from the column, so placing the same column twice through here
    // would repeat a name.
    auto dado = [&](const QString& campo, double left, double top, double width, double tamanho = 9, bool negrito = false) {
        b.DBText(QStringLiteral("ppDBVale") + campo, campo, left, top, width, 16, tamanho, negrito);
    };
    auto* logo = b.Add<rpt::TImage>(QStringLiteral("ppLogoValePallet"), 0, 0, 90, 50);
    rotulo(QStringLiteral("VALE PALLET"), 110, 4, 16, true);
    dado(QStringLiteral("VIA"), 520, 8, 200, 9, true);
    rotulo(QStringLiteral("Cliente:"), 0, 64);
    dado(QStringLiteral("CLIENTE"), 80, 62, 360, 9, true);
    rotulo(QStringLiteral("CNPJ/CPF:"), 450, 64);
    dado(QStringLiteral("CNPJ_CLIENTE"), 510, 62, 200);
    rotulo(QStringLiteral("Cidade:"), 0, 84);
    dado(QStringLiteral("CIDADE_CLIENTE"), 80, 82, 360);
    rotulo(QStringLiteral("Carga:"), 450, 84);
    dado(QStringLiteral("CARGA"), 510, 82, 200);
    rotulo(QStringLiteral("Transportadora:"), 0, 104);
    dado(QStringLiteral("TRANSPORTADORA"), 80, 102, 360);
    rotulo(QStringLiteral("Embarque:"), 450, 104);
    dado(QStringLiteral("DATA_EMBARQUE"), 510, 102, 200);
    rotulo(QStringLiteral("Nota Fiscal:"), 0, 124);
    dado(QStringLiteral("NOTA_FISCAL"), 80, 122, 120, 9, true);
    rotulo(QStringLiteral("Série:"), 210, 124);
    dado(QStringLiteral("SERIE"), 250, 122, 60);
    rotulo(QStringLiteral("Pallet:"), 0, 144);
    dado(QStringLiteral("TIPO_PALETE"), 80, 142, 200);
    rotulo(QStringLiteral("Quantidade:"), 450, 144);
    dado(QStringLiteral("QUANTIDADE_PALLET"), 510, 142, 120, 11, true);
    b.Add<rpt::TDBMemo>(QStringLiteral("ppDBValeDECLARACAO"), 0, 170, 700, 30)->DataField = QStringLiteral("DECLARACAO");
    dado(QStringLiteral("ASSINATURA"), 0, 210, 700);
    // The handler keeps `this` and the image pointer, so this object must stay alive at the same
    // address while the report can print.
    banda->BeforePrint = [this, logo](rpt::TBand&, bool&) {
        // The logo once per voucher window; a logo that cannot be read is left out.
        if (!logoCarregado_ && logo->Enabled) {
            // Set before the read, so a missing logo is tried once and not again at each row.
            logoCarregado_ = true;
            if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
                logo->Picture = *imagem;
        }
    };
}

bool ValePallet::abrir(double id_nota_fiscal)
{
    // Closed first so that `Open` runs the query with the new id instead of keeping the previous
    // note's rows.
    Q_ValePallet->Close();
    Q_ValePallet->ParamByName(QStringLiteral("p_id_nota_fiscal"))->SetValue(id_nota_fiscal);
    Q_ValePallet->Open();
    return !Q_ValePallet->IsEmpty();
}

void ValePallet::visualizar()
{
    core::Owned<TF_Preview> previa(core::Create<TF_Preview>(dono_));
    previa->Execute(Relatorio);
}

} // namespace edoc
