-- The boletos of load 9701 (norix-host --load-invoices 9701, "Boleto"): company 2 prints laser
-- boletos from its own Bradesco collection account; the printed invoice 502's title is of the
-- species "Boleto bancário" at that account, its customer has an address to print. The account's
-- boletos are not homologated yet: the print says so until a homologation row is added.
INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA,
  CODIGO_EMPRESA, CODIGO_CEDENTE, DIGITO_CEDENTE, ID_TIPO_CONTA) VALUES (2372, '0091442', '3', 'Cobrança Bradesco Frigorífico',
  2370, 2, '4521873', '2', '01');
UPDATE NORIX_FIN.PARAMETROS SET IMPRIME_BOLETO_LASER = 1 WHERE CODIGO_EMPRESA = 2;
UPDATE NORIX_FIN.CLIENTE SET CGC = '55666777000191', TIPO_PESSOA = 'J', ENDERECO = 'Rua Paraná', NUMERO = '1200',
  BAIRRO = 'Centro', CEP = '85800-000' WHERE CODIGO_CLIENTE = 9702;
UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_BANCO = 237, SEQUENCIAL_CONTA_CORRENTE = 2372 WHERE SEQUENCIAL_TITULO_RECEBER = 9190;
-- The agricultural store's delivery order (load 9702): the farm's directions as its itinerary.
UPDATE NORIX_AGR.PROPRIEDADE_RURAL SET COMPLEMENTO = 'Após a ponte, à esquerda', UF = 'PR' WHERE ID_PROPRIEDADE_RURAL = 1;
