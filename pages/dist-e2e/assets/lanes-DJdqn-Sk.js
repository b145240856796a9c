import{i as r,R as l,u as e}from"./appHost-BIGhtJwi.js";function n(){return e("div",{class:"placeholder",children:"Brindleway Lanes"})}r("lanes");l(e(n,{}),document.getElementById("root"));
