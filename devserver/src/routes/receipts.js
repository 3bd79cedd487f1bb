// Receipt scanning: whether the signed-in user can scan (the scans are in receiptScans.js).
// A user state "receiptScanning": "disabled" switches scanning off for that user.
export default function register(route, h) {
  const { store } = h;

  route('GET', '/receipt-scans/availability', (ctx) => {
    const state = store.userState(ctx.me.id);
    const off = state.receiptScanning === 'disabled';
    return {
      state: off ? 'disabled' : 'enabled',
      termsAccepted: state.receiptScanTermsAccepted === true,
      termsVersion: 1,
      ...(off ? { message: 'Receipt scanning is switched off for this account.' } : {}),
    };
  });
}
