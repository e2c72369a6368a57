console.log('icones: pending');
