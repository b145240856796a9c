import{i as e,R as i,u as r}from"./appHost-BIGhtJwi.js";function n(){return r("div",{class:"placeholder",children:"Brindleway Minimap"})}e("minimap");i(r(n,{}),document.getElementById("root"));
