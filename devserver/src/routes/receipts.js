// Receipt scanning: whether the signed-in user can scan. The scans themselves come later.
export default function register(route, h) {
  const { store } = h;

  route('GET', '/receipt-scans/availability', (ctx) => ({
    state: 'enabled',
    termsAccepted: store.userState(ctx.me.id).receiptScanTermsAccepted === true,
    termsVersion: 1,
  }));
}
